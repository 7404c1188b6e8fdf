#include "app/run/link_targets.h"

#include "foundation/files/final_path.h"
#include "foundation/files/image_machine.h"
#include "foundation/process/host_handover.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"

namespace qel {
namespace {

/// Holds a host's library before its build is judged, so that the library judged is the one that the host loads.
void JudgeLauncher(LinkTargets& targets)
{
    const std::wstring& program = targets.program->Path();
    if (!IsLauncherProgram(program))
        return;

    const bool is_64bit = GetImageMachine(program) == ImageMachine::X64;
    targets.library =
        File::Open(FindHostLibrary(GetParentFolder(program), kLibraryFileName, is_64bit), File::Mode::Read);
    targets.facts.program_is_unvouched_launcher = !targets.library || !IsHostOfThisBuild(program);
}

} // namespace

LinkTargets FindLinkTargets(const std::optional<std::wstring>& root, std::wstring_view folder,
                            std::wstring_view program)
{
    // Nothing outside the game's folder by its text is opened: that could reach any share.
    LinkTargets targets;
    targets.facts.root = root ? ResolvePath(*root) : std::nullopt;
    if (!folder.empty() && IsGamePath(folder, root))
        targets.facts.folder = ResolvePath(folder);
    if (program.empty() || !IsGamePath(program, root))
        return targets;

    targets.program = ProgramFile::Open(std::wstring(program));
    if (!targets.program)
        return targets;
    targets.facts.program = targets.program->Path();
    if (!IsGamePath(targets.program->Path(), targets.facts.root))
        return targets;

    targets.facts.program_is_windows_program = targets.program->IsWindowsProgram();
    if (targets.facts.program_is_windows_program)
        JudgeLauncher(targets);
    return targets;
}

} // namespace qel
