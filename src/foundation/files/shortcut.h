#pragma once

#include <string>

// All need COM on the calling thread. Those that create make the shortcut's folder, and add its extension when it lacks
// it.

namespace qel {

/// An Internet shortcut when `target` is a web address or one of the launcher's own, else a shell link.
/// The former takes no arguments; the latter takes its icon from the target.
bool CreateShortcut(const std::wstring& target, const std::wstring& shortcut_path, const std::wstring& arguments,
                    const std::wstring& icon_file, int icon_index);

/// A ".lnk" file that starts `target`, a full path, in the target's own folder.
bool CreateLinkShortcut(const std::wstring& target, const std::wstring& shortcut_path, const std::wstring& arguments,
                        int icon_index);

/// A ".url" file. The description and the icon file may be empty.
bool CreateUrlShortcut(const std::wstring& url, const std::wstring& shortcut_path, const std::wstring& description,
                       const std::wstring& icon_file, int icon_index);

/// Points an existing ".url" file at `url`, unless it leads there already but for a slash at the end.
bool RetargetUrlShortcut(const std::wstring& shortcut_path, const std::wstring& url);

} // namespace qel
