#pragma once

#include "foundation/files/file_system.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qel {

/// A relative name that came from a server or an archive, with single backslashes and without "." elements.
/// Empty when the name is empty or rooted, holds a colon, a wildcard or a control character, has an element that ends
/// in a dot or a blank ("..", "a.exe.") or names a device ("nul.txt"), or names nothing but the folder that it starts
/// from.
std::optional<std::wstring> CleanUntrustedName(std::wstring_view name);

/// Joins a name that came from a server or an archive to `root`.
/// Empty when the name could reach outside `root` or name a device, and when `root` is empty.
std::optional<std::wstring> JoinUntrusted(std::wstring_view root, std::wstring_view name);

/// Whether a name from outside is acceptable as one element: a file or folder name without separators.
bool IsPlainFileName(std::wstring_view name);

/// The form of a name by which Windows finds its file: two names reach one file exactly when their keys are equal.
/// Case is folded character by character, letters beyond the 16-bit range included, as `LCMapStringW` with
/// `LCMAP_UPPERCASE` and without `LCMAP_LINGUISTIC_CASING` folds it; `tools/case_table.txt` holds the same table for
/// the packers. Nothing else is folded: the name must have come through `CleanUntrustedName`, and two Unicode normal
/// forms of a name are two files, as they are to Windows.
std::wstring FileNameKey(std::wstring_view name);

/// What a clean name from outside reaches below `root`, when that is not the element that it names: one that the file
/// system found by another of its names, such as `LONGFI~1.TXT` for `longfilename.txt`, or another place below `root`
/// that the name ends at, every link on its way resolved: one that leads there, or one that leads out of `root` to a
/// folder that holds it (`up\Game\x`, where `up` leads to the folder above). The path of that element, under its
/// own name; empty when each element of the name that exists is found under a name of the same key, and the name ends
/// where it says or outside `root`. A link that leads out of `root`, as to where a player moved a folder, is the name's
/// own.
std::optional<std::wstring> FindElementReachedInstead(std::wstring_view root, std::wstring_view name);

/// `FindElementReachedInstead` for the many names of one list below one root. Each folder is read whole once, so that
/// a name found there under its own key costs nothing more; only a name that isn't is looked up, and listed when it
/// turns out to be there under its own key, such as a folder that a writer made meanwhile. Only a name with a link on
/// its way, which the folder's reading shows, is followed to where it ends.
class ReachCheck
{
public:
    /// What a look found out about a name, beside what it reached instead.
    struct Facts
    {
        std::optional<FolderEntry> found;         ///< What the folder records of the element reached, when it is there.
        std::optional<std::wstring> ends_outside; ///< Where a name ends that a link on its way leads out of the root.
        bool through_link = false;                ///< A link on the way took it to what it reached instead.
    };

    explicit ReachCheck(std::wstring root);

    /// What `name` reaches in place of what it names; `facts`, when given, gets what the look found out.
    std::optional<std::wstring> ReachedInstead(std::wstring_view name, Facts* facts = nullptr);

    /// `ReachedInstead` for a file about to be made, which leaves a last element that its folder's reading lacks to
    /// the making: then `unlisted` is set, and the file must be made only where nothing of its name is there yet
    /// (`CREATE_NEW`), and asked of `ReachedInstead` where something is. Such a name is most often new, and the file
    /// system tells that as it makes the file, so it needn't be looked up before.
    std::optional<std::wstring> ReachedInsteadUnlessNew(std::wstring_view name, bool& unlisted, Facts* facts = nullptr);

    const std::wstring& Root() const { return root_; }

private:
    /// `ReachedInstead`; with `unlisted`, `ReachedInsteadUnlessNew`.
    std::optional<std::wstring> Reach(std::wstring_view name, bool* unlisted, Facts& facts);

    using Listing = std::map<std::wstring, FolderEntry, std::less<>>; // by key

    /// The path below the root that the first elements of a name lead to.
    std::wstring PathOf(std::span<const std::wstring_view> elements) const;

    /// The listing of the folder that `elements` lead to, whose key below the root is `folder_key`.
    Listing& ListingOf(std::wstring_view folder_key, std::span<const std::wstring_view> elements);

    /// Where the link that `elements`, of key `key` below the root, lead to really leads: asked once a link.
    const std::optional<std::wstring>& LeadsTo(std::wstring_view key, std::span<const std::wstring_view> elements);

    std::wstring root_;
    std::optional<std::wstring> resolved_root_;                              // where the root itself leads
    std::map<std::wstring, Listing, std::less<>> listings_;                  // by the folder's key below the root
    std::map<std::wstring, std::optional<std::wstring>, std::less<>> links_; // by the link's key below the root
};

/// The clean names of one list, archive or manifest, which is refused whole when two of them reach one file.
class FileNameSet
{
public:
    enum class Holds
    {
        Files,           ///< No name may be a folder above another.
        FilesAndFolders, ///< Names of what is to go, which may be folders.
    };

    explicit FileNameSet(Holds holds = Holds::Files) : holds_(holds) {}

    /// Adds `name`, unless an earlier name reaches the same file, or, in a set of files, one of the two would have to
    /// be a folder above the other: then gives that one, and adds nothing.
    std::optional<std::wstring> Add(std::wstring_view name);

    /// The name that reaches the same file as `name`, or null.
    const std::wstring* Find(std::wstring_view name) const;

    /// `Find` by a key, for the many lookups of one set: the key of a name's first characters is the first characters
    /// of its key.
    const std::wstring* FindByKey(std::wstring_view key) const;

    /// A name that lies inside the folder `name`, or null.
    const std::wstring* FindInside(std::wstring_view name) const;

    /// An earlier name that is a folder above `name`.
    const std::wstring* FindAbove(std::wstring_view name) const;

    size_t size() const { return names_.size(); }

    /// Each key with the name as it was added, in the order of the keys.
    auto begin() const { return names_.begin(); }
    auto end() const { return names_.end(); }

private:
    const std::wstring* FindInsideByKey(std::wstring_view key) const;
    const std::wstring* FindAboveByKey(std::wstring_view key) const;

    Holds holds_;
    std::map<std::wstring, std::wstring, std::less<>> names_; // by key
};

} // namespace qel
