#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qel {

/// The file version that a program or library declares in its version resource.
class FileVersionInfo
{
public:
    /// Forgets what was loaded before. True when the resource has both its fixed part and a table of translations.
    bool Load(const std::wstring& path);

    /// "1.2.3.4"; empty while nothing is loaded.
    std::wstring GetVersionText() const;

private:
    std::optional<uint64_t> version_;
};

/// The file version in the form of `ParseVersionNumber`. 0, which is older than any other, when there is none.
uint64_t GetFileVersionNumber(const std::wstring& path);

/// A text of the version resource, such as "ProductName", in its first language. Empty when there is none.
std::wstring GetFileVersionString(const std::wstring& path, std::wstring_view name);

/// `FileVersionInfo`'s text for one file: "1.2.3.4", or empty.
std::wstring GetFileVersionText(const std::wstring& path);

} // namespace qel
