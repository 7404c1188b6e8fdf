#pragma once

#include "foundation/files/image_machine.h"

#include <optional>
#include <string>
#include <string_view>

namespace qel {

/// The firewall's name for "QEL64.exe", from the publisher's registration information: lines of tab-separated fields,
/// of which the second names a file and the fifth gives its name. A line with under four fields ends the search.
std::optional<std::wstring> FindFirewallName(std::wstring_view registration_info);

/// Why the 64-bit host can't take a run, by what the library that it would load is built for; empty when it can.
std::optional<std::wstring_view> Judge64BitHost(ImageMachine library);

/// Hands a 32-bit run over to the 64-bit host program.
class QEL64Runner
{
public:
    explicit QEL64Runner(std::wstring folder);

    /// Starts the program, after fetching and registering it if it is missing; one that is there is started as it is,
    /// unless its library is missing; never without a folder. True means that it has taken the run over, and this
    /// process should end.
    /// Needs COM on the calling thread.
    [[nodiscard]] bool Run(const std::wstring& arguments) const;

private:
    bool Download() const;
    bool Register() const;
    bool CanTakeRun() const;
    bool Start(const std::wstring& arguments) const;

    std::wstring folder_;
    std::wstring path_;
};

} // namespace qel
