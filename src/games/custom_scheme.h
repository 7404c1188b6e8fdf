#pragma once

#include <string>

namespace qel {

/// The URL scheme by which web pages start the launcher: "qel", or "qelj" in Japan.
class CCustomScheme
{
public:
    CCustomScheme();

    const std::wstring& Name() const { return name_; }

    bool IsRegistered() const;

    /// Has links open `file_name` in the launcher's data folder: for the machine if we may, else for the user.
    bool Register(std::wstring_view file_name) const;

    /// True when neither the machine nor the user has the scheme afterwards.
    bool Unregister() const;

private:
    std::wstring name_;
};

} // namespace qel
