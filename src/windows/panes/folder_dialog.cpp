/*
 * Wraps the shell's folder picker, using a callback to preselect the initial folder.
 */
#include "windows/panes/folder_dialog.h"

#include "foundation/base/unique.h"
#include "foundation/text/path.h"

#include <shlobj.h>

namespace qel {
namespace {

int CALLBACK SelectInitialFolder(HWND dialog, UINT message, LPARAM, LPARAM folder)
{
    if (message == BFFM_INITIALIZED)
    {
        // TRUE says that `folder` is a path string and not an item list. The pointer comes from
        // BrowseForFolder's `initial`, which lives as long as the dialog.
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, folder);
        SendMessageW(dialog, BFFM_SETEXPANDED, TRUE, folder);
    }
    return 0;
}

} // namespace

std::optional<std::wstring> BrowseForFolder(const std::wstring& title, const std::wstring& initial)
{
    BROWSEINFOW request{.hwndOwner = GetActiveWindow(),
                        .lpszTitle = title.c_str(),
                        .ulFlags = BIF_RETURNONLYFSDIRS | BIF_USENEWUI,
                        .lpfn = initial.empty() ? nullptr : SelectInitialFolder,
                        .lParam = reinterpret_cast<LPARAM>(initial.c_str())};
    // The shell allocates the item list and the caller must free it, which the wrapper does on
    // every return.
    const UniqueTaskMemory<PIDLIST_ABSOLUTE> item(SHBrowseForFolderW(&request));

    wchar_t path[MAX_PATH]{};
    // No item means that the player cancelled. An item without a file system path also counts as
    // no choice.
    if (!item || !SHGetPathFromIDListW(item.Get(), path) || !*path)
        return std::nullopt;
    return WithoutTrailingBackslash(path);
}

} // namespace qel
