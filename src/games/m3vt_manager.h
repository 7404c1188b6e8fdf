#pragma once

#include <optional>
#include <string>

namespace qel {

/// Keeps the run's hand-off value, the `m3vt` switch, and the file "M3VT" in the data folder where the game reads it.
/// For the application thread.
class CM3VTManager
{
public:
    static CM3VTManager& GetInstance();

    /// Keeps `value`, if there is one, and deletes an expired file of an earlier run.
    void Init(const std::optional<std::wstring>& value);

    const std::wstring& Value() const { return value_; }

    /// Whether there is a file that wasn't written within the last three hours.
    bool IsExpired() const;

    /// Writes the file anew. False when there is no value.
    bool Write() const;

private:
    std::wstring path_;
    std::wstring value_;
};

} // namespace qel
