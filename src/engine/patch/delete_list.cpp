#include "engine/patch/delete_list.h"

#include "engine/job/job_state.h"
#include "foundation/files/file_system.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/net/remote_file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "games/name_gate.h"
#include "games/reserved_names.h"

#include <algorithm>
#include <map>

namespace qel {
namespace {

/// The listed file that `name` reaches, or one that it holds as a folder; null when there is none.
const std::wstring* FindListed(const FileNameSet& listed, std::wstring_view name)
{
    const std::wstring* file = listed.Find(name);
    return file ? file : listed.FindInside(name);
}

enum class Fetched
{
    None,
    List,
    Failed,
};

/// A client error says that the location has no list; what else goes wrong leaves the list unknown.
Fetched FetchDeleteList(const std::wstring& url, Bytes& bytes)
{
    const Result<HttpAnswer> answer = HttpGetWholeFile(url, std::nullopt, Job().Transfer(), kMaxFileListSize);
    if (!answer)
    {
        Job().Log(L"delete-files.nfo2 Download Fail - target : %s", answer.Why().what);
        FailListDownload(answer.Why());
        return Fetched::Failed;
    }

    const uint32_t status = answer->status;
    if (status == http_status::kNoContent || http_status::IsClientError(status))
        return Fetched::None;
    if (!http_status::CarriesFile(status))
    {
        Job().Log(L"delete-files.nfo2 Download Fail - target : %s:%u", url, status);
        Job().Fail(ErrorResult::Download, static_cast<int32_t>(status));
        return Fetched::Failed;
    }
    if (answer->IsWebPage())
    {
        Job().Log(L"delete-files.nfo2 came as a web page : %s", url);
        Job().Fail(ErrorResult::WebPage);
        return Fetched::Failed;
    }

    bytes = answer->body;
    return Fetched::List;
}

/// The recorded files by the key of their names, so that a folder's lie together after it.
class RecordedFiles
{
public:
    explicit RecordedFiles(const std::vector<FileListEntry>& entries)
    {
        for (const FileListEntry& entry : entries)
            files_.emplace(FileNameKey(entry.path), &entry);
    }

    const FileListEntry* File(std::wstring_view name) const
    {
        const auto found = files_.find(FileNameKey(name));
        return found == files_.end() ? nullptr : found->second;
    }

    std::vector<const FileListEntry*> Inside(std::wstring_view folder) const
    {
        const std::wstring prefix = FileNameKey(folder) + L'\\';
        std::vector<const FileListEntry*> inside;
        for (auto file = files_.lower_bound(prefix); file != files_.end() && file->first.starts_with(prefix); ++file)
            inside.push_back(file->second);
        return inside;
    }

private:
    std::map<std::wstring, const FileListEntry*, std::less<>> files_;
};

/// A module of ours that the launcher copied beside the game, for its uninstall: the game's own file of such a name is
/// the publisher's to take.
bool IsLaunchersModule(const std::wstring& path)
{
    const std::wstring name = GetFileName(path);
    return std::ranges::any_of(kModuleFileNames,
                               [&](std::wstring_view module) { return EqualsNoCase(name, module); }) &&
           IsLauncherProgram(path);
}

/// Deletes a file that a list names; one in use stays, for the next list to name again, and so does the launcher's.
/// A link stays too: what it leads to may be the player's, anywhere.
void TakeFile(const std::wstring& path)
{
    if (IsLaunchersModule(path))
        return Job().Log(L"delete-files.nfo2 leaves the launcher's own module : %s", path);

    const FileRemoval removal = RemoveFileItself(path);
    if (removal == FileRemoval::LeftLink)
        Job().Log(L"delete-files.nfo2 leaves a link as it is : %s", path);
    else if (removal == FileRemoval::Failed)
        Job().Log(L"delete-files.nfo2 cannot delete %s : %d", path, GetLastError());
}

enum class Reach
{
    Itself,
    Left,    ///< A line that the game's own layout can't take, such as one through the player's link: left and logged.
    ByAlias, ///< A line that the disk finds as another file: the list is at fault.
};

/// What the game's folder and those below it list of the element that a name reaches: Wine gives the attributes asked
/// for by path of what a link leads to, but lists a link as one. Every line and every recorded file that a named
/// folder holds passes the gate of the folder.
class GameFolder
{
public:
    explicit GameFolder(const std::wstring& root) : gate_(root, Job().GameCode(), FileNameSet::Holds::FilesAndFolders)
    {
    }

    /// How a line reaches what it names: itself; through a link that the player made, to another place in the
    /// game's folder or to a file outside that another line ends at; as one of our modules, which stays; or by an
    /// alias that the file system keeps, which would take another file.
    Reach Judge(std::wstring_view name)
    {
        const Verdict<GatePath> admitted = gate_.Admit(name);
        if (admitted)
            return Reach::Itself;

        const NameRefusal& refusal = admitted.Refusal();
        if (refusal.fault == NameFault::ReachesAnother && !refusal.through_link)
        {
            Job().Log(L"%s", refusal.Describe(L"delete-files.nfo2"));
            return Reach::ByAlias;
        }
        if (refusal.fault == NameFault::Launchers)
            Job().Log(L"delete-files.nfo2 leaves the launcher's own module : %s", JoinPath(gate_.Folder(), name));
        else
            Job().Log(L"delete-files.nfo2 leaves a line that reaches another of the game's files through a link : "
                      L"%s / %s",
                      name, refusal.reached);
        return Reach::Left;
    }

    std::optional<FileInfo> Find(std::wstring_view name)
    {
        std::optional<FolderEntry> found = gate_.Find(name);
        return found ? std::optional<FileInfo>(std::move(*found)) : std::nullopt;
    }

    /// Whether a folder on the way to the file `name` is a link, which may lead anywhere.
    bool LiesBehindLink(std::wstring_view name)
    {
        for (size_t end = name.find(L'\\'); end != name.npos; end = name.find(L'\\', end + 1))
        {
            const std::optional<FileInfo> folder = Find(name.substr(0, end));
            if (!folder || folder->IsLink())
                return true;
        }
        return false;
    }

    /// Where the gate lets `name` be deleted; empty, with a log line, where it doesn't.
    std::optional<std::wstring> PathOf(std::wstring_view name)
    {
        const Verdict<GatePath> admitted = gate_.Admit(name);
        if (admitted)
            return admitted->Path();
        Job().Log(L"%s, which it leaves", admitted.Refusal().Describe(L"delete-files.nfo2"));
        return std::nullopt;
    }

private:
    NameGate gate_;
};

/// A file that goes only while it is as the recorded release left it: else it may be the player's.
void TakeRecordedFile(GameFolder& game, std::wstring_view name, const FileListEntry* entry)
{
    const std::optional<FileInfo> local = game.Find(name);
    if (!local || local->IsFolder() || local->IsLink())
        return;
    const std::optional<std::wstring> path = game.PathOf(name);
    if (!path)
        return;
    if (!entry)
        Job().Log(L"delete-files.nfo2 leaves a file behind a link that no recorded release has : %s", *path);
    else if (HasListedSizeAndTime(*local, *entry))
        TakeFile(*path);
    else
        Job().Log(L"delete-files.nfo2 leaves a file that changed since its release : %s", *path);
}

/// Removes `folder` and the folders in it that hold nothing. False when something is left.
bool RemoveEmptyFolders(const std::wstring& folder)
{
    bool emptied = true;
    for (const FolderEntry& entry : ListFolder(folder))
    {
        if (!entry.IsFolder() || entry.IsLink() || !RemoveEmptyFolders(JoinWithBackslash(folder, entry.name)))
            emptied = false;
    }
    return emptied && RemoveDirectoryW(folder.c_str());
}

} // namespace

bool ProcessDeleteList(const std::wstring& location, const std::wstring& install_folder,
                       const std::vector<FileListEntry>& listed, const RecordedRelease& recorded)
{
    // A portal's page, or a server's page for a missing list, would have its lines taken for names.
    Bytes bytes;
    const Fetched fetched = FetchDeleteList(LocationUrl(location, L"delete-files.nfo2"), bytes);
    if (fetched != Fetched::List)
        return fetched == Fetched::None;

    const std::optional<std::vector<std::wstring>> names = ReadDeleteList(bytes, listed);
    if (!names)
        return Job().Fail(ErrorResult::BadList);

    // A large game's recorded release takes as long to read as the patch's own list.
    if (!ApplyDeleteList(*names, {install_folder, listed, recorded()}))
        return Job().Fail(ErrorResult::BadList);
    return true;
}

std::optional<std::vector<std::wstring>> ReadDeleteList(ByteView bytes, const std::vector<FileListEntry>& listed)
{
    // UTF-16 text of Latin letters is valid UTF-8, with a zero byte after each letter.
    if (!IsValidUtf8(bytes) || std::ranges::find(bytes, uint8_t{0}) != bytes.end())
    {
        Job().Log(L"delete-files.nfo2 is no UTF-8 text: the publisher must save it as UTF-8");
        return std::nullopt;
    }

    FileNameSet kept;
    for (const FileListEntry& entry : listed)
        kept.Add(entry.path);

    const std::wstring text = Utf8ToUtf16(bytes);
    NameGate names({}, Job().GameCode(), FileNameSet::Holds::FilesAndFolders);
    std::vector<std::wstring> lines;
    for (const std::wstring_view line : SplitNonEmpty(text, L"\r\n"))
    {
        const Verdict<std::wstring> name = names.Add(line);
        if (!name)
        {
            Job().Log(L"%s", name.Refusal().Describe(L"delete-files.nfo2"));
            return std::nullopt;
        }
        if (const std::wstring* file = FindListed(kept, *name))
        {
            Job().Log(L"delete-files.nfo2 names a file of files.nfo : %s / %s", *name, *file);
            return std::nullopt;
        }
        lines.push_back(*name);
    }

    if (const std::optional<NameRefusal> refusal = names.JudgeSet())
    {
        Job().Log(L"%s", refusal->Describe(L"delete-files.nfo2"));
        return std::nullopt;
    }
    return lines;
}

bool ApplyDeleteList(const std::vector<std::wstring>& names, const DeleteScope& scope)
{
    // An alias is the disk's answer to a name that the list spelled wrong; a link is the player's own layout, which
    // the rest of the list must not be kept from.
    GameFolder game(scope.install_folder);
    std::vector<std::wstring_view> own;
    for (const std::wstring& name : names)
    {
        const Reach reach = game.Judge(name);
        if (reach == Reach::ByAlias)
            return false;
        if (reach == Reach::Itself)
            own.push_back(name);
    }

    // The publisher's names are the publisher's files, whatever installed them; a folder's other files, and what a
    // link leads to, may be the player's. The files go first, so that a folder named before them is judged without
    // them.
    const RecordedFiles recorded(scope.recorded);
    std::vector<std::wstring_view> folders;
    for (const std::wstring_view name : own)
    {
        const std::optional<FileInfo> local = game.Find(name);
        if (!local || local->IsLink())
            continue;
        if (local->IsFolder())
            folders.push_back(name);
        else if (!game.LiesBehindLink(name))
        {
            if (const std::optional<std::wstring> path = game.PathOf(name))
                TakeFile(*path);
        }
        else
            TakeRecordedFile(game, name, recorded.File(name));
    }

    for (const std::wstring_view name : folders)
    {
        for (const FileListEntry* entry : recorded.Inside(name))
            TakeRecordedFile(game, entry->path, entry);

        const std::optional<std::wstring> path = game.PathOf(name);
        if (!path)
            continue;
        if (game.LiesBehindLink(name))
            Job().Log(L"delete-files.nfo2 leaves a folder behind a link : %s", *path);
        else if (!RemoveEmptyFolders(*path))
            Job().Log(L"delete-files.nfo2 leaves a folder that still holds other files : %s", *path);
    }
    return true;
}

} // namespace qel
