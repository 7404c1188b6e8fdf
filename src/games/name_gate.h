#pragma once

// The one way by which a name from outside (a file list, a delete list, an archive, a set of cabinets, a manifest)
// comes to the disk. A carrier hands the gate its whole set of names first, then asks for each name as it writes or
// deletes it, and takes the path that it works on from the gate's answer and from nowhere else. A name is judged by
// the file that it ends at: as text first (clean, once in the set, none of the launcher's), then on the disk, every
// link on its way resolved.

#include "foundation/files/file_system.h"
#include "foundation/files/untrusted_name.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qel {

/// Why the gate turned a name away.
enum class NameFault
{
    NotClean,       ///< Empty, rooted, a device, an element that Windows would change, or a character it forbids.
    Twin,           ///< Another name of the set reaches the same file.
    Launchers,      ///< It reaches one of the launcher's own files in the game's folder.
    ReachesAnother, ///< It ends at another file or place of the folder than it names: by an alias, or through a link.
};

/// A name that the gate turned away, and what it reached.
struct NameRefusal
{
    NameFault fault;
    std::wstring name;    ///< As the carrier gave it.
    std::wstring reached; ///< The other name of the set, the launcher's file, or the path reached; empty when unclean.
    bool through_link = false; ///< Reaching another: by a link on the way, not by an alias of the disk's.

    /// The log line for it, the same for every carrier: `carrier` says what named it ("files.nfo", "The manifest").
    std::wstring Describe(std::wstring_view carrier) const;
};

/// The gate's answer: what it admitted, or why not.
template <typename T>
class Verdict
{
public:
    Verdict(T admitted) : value_(std::move(admitted)) {}
    Verdict(NameRefusal refusal) : value_(std::move(refusal)) {}

    explicit operator bool() const { return std::holds_alternative<T>(value_); }
    const T& operator*() const { return std::get<T>(value_); }
    const T* operator->() const { return &std::get<T>(value_); }
    const NameRefusal& Refusal() const { return std::get<NameRefusal>(value_); }

private:
    std::variant<T, NameRefusal> value_;
};

/// A path that the gate admitted for writing or deleting. Only the gate makes one.
class GatePath
{
public:
    const std::wstring& Path() const { return path_; }

    /// From `NameGate::AdmitNew`: the folder's reading lacks the name, so the file is to be made only where nothing
    /// of its name is there yet (`CREATE_NEW`), and what is there after all is asked of `NameGate::Admit`.
    bool IsUnlisted() const { return unlisted_; }

    /// From `NameGate::Admit`: what the folder records of the element that the name reaches, when it exists.
    const std::optional<FolderEntry>& Found() const { return found_; }

private:
    friend class NameGate;
    GatePath(std::wstring path, bool unlisted, std::optional<FolderEntry> found)
        : path_(std::move(path)), unlisted_(unlisted), found_(std::move(found))
    {
    }

    std::wstring path_;
    bool unlisted_;
    std::optional<FolderEntry> found_;
};

/// The gate of one carrier's names below one folder, the folder of the game `game_code` (0 for a folder of no
/// game's, where only the names that the launcher uses in any folder are its own).
class NameGate
{
public:
    NameGate(std::wstring folder, uint32_t game_code, FileNameSet::Holds holds = FileNameSet::Holds::Files);

    /// A name of the set as the carrier has it: its clean form, which the carrier asks for later, or why not.
    Verdict<std::wstring> Add(std::wstring_view name);

    /// Once the set is whole: the first of its names that is the launcher's, as a file or as a folder on the way.
    std::optional<NameRefusal> JudgeSet() const;

    /// Where the clean name `name` of the set is to be written or deleted, judged by where it ends; or why not.
    Verdict<GatePath> Admit(std::wstring_view name);

    /// `Admit` for a file about to be made, which leaves a name that its folder's reading lacks to the making.
    Verdict<GatePath> AdmitNew(std::wstring_view name);

    /// What the folder holds at the clean name `name`, as the gate's reading of it shows: nothing where the name
    /// reaches another file or place than it names.
    std::optional<FolderEntry> Find(std::wstring_view name);

    /// The clean form of a single name from outside that no set holds, such as a registry key's or a part's.
    static std::optional<std::wstring> Clean(std::wstring_view name);

    /// Judges once, on the disk, a clean name below `folder` that a carrier already admitted, when it comes to be
    /// moved into place there and so may now reach another file: by the disk's own look-ups, without a reading of
    /// the folders, as for a name asked about once.
    static std::optional<NameRefusal> JudgeAgain(std::wstring_view folder, std::wstring_view name);

    const FileNameSet& Names() const { return names_; }
    const std::wstring& Folder() const { return folder_; }

private:
    Verdict<GatePath> Judge(std::wstring_view name, bool is_new);

    /// The name of the set that ended at `final_path` outside the folder before `name`, or null.
    const std::wstring* EndsWithAnother(std::wstring_view name, const std::wstring& final_path);

    std::wstring folder_;
    uint32_t game_code_;
    FileNameSet names_;
    ReachCheck reach_;
    std::map<std::wstring, std::wstring, std::less<>> ends_outside_; // by the final path's key, the name's key
};

} // namespace qel
