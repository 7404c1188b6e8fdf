// Takes the launcher library's place inside a setup program, to test the host by itself: it unpacks the package into
// the folder that the command line names, and adds the game's description from where the launcher would look for it.

#include "engine/facade/job_objects.h"
#include "foundation/base/module.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/text/path.h"
#include "games/game_info.h"
#include "qel/setup_block.h"

using namespace qel;

extern "C" uint32_t QELSetupMain(HMODULE library, const wchar_t* command_line, const SetupBlock* block)
{
    InstallParams params;
    params.install_type =
        block->flags & setup_flag::kSeparateParts ? InstallType::LocalVariant : InstallType::LocalPackage;
    params.install_folder = command_line;
    params.setup_package_path = GetProgramPath();
    params.locale_value = block->option_word;
    params.setup_values = {block->list_offset, block->list_length, block->first_part_offset};

    const std::wstring description = GameInfoFileName(block->game_code, 0);
    return library == OwnModule() && CQELInstallObject::GetInstance().StartInstall(params) &&
           CopyFileOverwrite(JoinPath(*GetTempFolder(), description), JoinPath(params.install_folder, description));
}
