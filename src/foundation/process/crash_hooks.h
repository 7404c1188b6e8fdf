#pragma once

namespace qel {

/// Turns every failure that the language run time detects into a non-continuable structured exception, so that the
/// host's crash reporter sees one kind of event and the player sees no run-time message box:
/// - a failed allocation raises STATUS_NO_MEMORY;
/// - an invalid parameter raises STATUS_INVALID_PARAMETER;
/// - a pure virtual call, `std::terminate`, and the abort, interrupt and termination signals raise an access violation.
///
/// For `DllMain` alone, on every notification. The hooks are process-wide, so this pins the module in memory.
void InstallCrashHooks();

} // namespace qel
