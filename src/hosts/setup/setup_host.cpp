// The program that tools/packages turns into a game's setup program. It unpacks the launcher that it carries into a
// temporary folder and lets that do the install, from the package behind this program's own image.

#include "engine/install/resource_list.h"
#include "foundation/base/last_error.h"
#include "foundation/base/module.h"
#include "foundation/base/scope_exit.h"
#include "foundation/files/file.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/files/resources.h"
#include "foundation/files/scratch_folder.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/text/display.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"
#include "qel/setup_block.h"

#include <cstdlib>
#include <cstring>

namespace qel {
namespace {

/// Known only to this program and to the packer.
constexpr uint16_t kSetupBlockResource = 999;

using SetupMain = uint32_t(__cdecl*)(HMODULE library, const wchar_t* command_line, const SetupBlock* block);

bool ShowFailure(std::wstring_view what)
{
    const std::wstring text = Format(L"%s\n%s", what, GetSystemErrorText(GetLastError()));
    MessageBoxW(nullptr, text.c_str(), L"Error!", MB_OK | MB_ICONERROR);
    return false;
}

std::optional<SetupBlock> ReadSetupBlock()
{
    const ByteView bytes = GetResourceBytes(OwnModule(), kSetupBlockResource);
    if (bytes.size() != sizeof(SetupBlock))
        return std::nullopt;

    SetupBlock block;
    std::memcpy(&block, bytes.data(), sizeof(block));
    return block;
}

bool UnpackLauncher(const std::wstring& folder)
{
    const auto entries = ParseResourceList(AnsiToWide(AsText(GetResourceBytes(OwnModule(), kLauncherListResource))));
    if (!entries)
        return FailWith(ERROR_INVALID_DATA);

    for (const ResourceEntry& entry : *entries)
    {
        const std::optional<std::wstring> path = JoinUntrusted(folder, entry.file_name);
        if (!path)
            return FailWith(ERROR_INVALID_NAME);

        // Unlike the files of an install, these aren't for other users to change.
        File file = CreateParentFolders(*path) ? File::Open(*path, File::Mode::Create, nullptr) : File();
        if (!file || !file.Write(GetResourceBytes(OwnModule(), entry.resource)) || !file.Close())
            return false;
    }
    return true;
}

/// The library is never unloaded, since its reports may still be on their way. So it can't be deleted before a reboot.
void DeleteAtReboot(const std::wstring& folder)
{
    for (const FolderEntry& entry : ListFolder(folder))
    {
        if (const std::wstring path = JoinPath(folder, entry.name); !entry.IsFolder() && !RemoveFile(path))
            MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

bool RunSetup(const wchar_t* command_line)
{
    const std::optional<SetupBlock> block = ReadSetupBlock();
    if (!block)
        return ShowFailure(L"This setup program holds no package.");

    const ScratchFolder folder;
    if (!folder || !UnpackLauncher(folder.Path()))
        return ShowFailure(L"Cannot unpack the launcher.");

    // The launcher looks for the game's description in the temporary folder itself. Not every package has one.
    const std::wstring description_name = Format(L"%u.dat", block->game_code);
    const std::wstring description = JoinPath(GetParentFolder(folder.Path()), description_name);
    const bool has_description =
        static_cast<bool>(CopyFileOverwrite(JoinPath(folder.Path(), description_name), description));
    const ScopeExit remove_description([&] {
        if (has_description)
            RemoveFile(description);
    });

    const std::wstring library_path = JoinPath(folder.Path(), kLibraryFileName);
    const HMODULE library = LoadLibraryExW(library_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const auto setup_main = FindExport<SetupMain>(library, "QELSetupMain");
    if (!setup_main)
        return ShowFailure(L"Cannot load the launcher.");

    const bool installed = setup_main(library, command_line, &*block) != 0;
    DeleteAtReboot(folder.Path());
    return installed;
}

} // namespace
} // namespace qel

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t* command_line, int)
{
    return qel::RunSetup(command_line) ? EXIT_SUCCESS : EXIT_FAILURE;
}
