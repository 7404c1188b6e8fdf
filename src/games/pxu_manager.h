#pragma once

#include <cstdint>
#include <string>

namespace qel {

/// The system-information tool "PXU.exe", which the resource library carries and which runs beside the launcher
/// library at most once a day.
class CPXUManager
{
public:
    CPXUManager();

    /// Writes the program anew from the resource library, whole or not at all.
    bool ExtractExecutable() const;

    /// Starts the tool, without waiting for it, unless it has run today.
    bool Run(uint32_t game_code, std::wstring_view serial_text, std::wstring_view locale,
             std::wstring_view game_executable) const;

private:
    bool Execute(const std::wstring& parameters) const;
    bool IsLogCurrent() const;
    bool ResetLog() const;

    std::wstring folder_;
    std::wstring executable_path_;
    std::wstring log_path_;
};

} // namespace qel
