#include "engine/patch/delete_list.h"

#include "engine/job/job_state.h"
#include "foundation/files/file_system.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/net/remote_file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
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

/// A file in use stays: the next release's list can still name it.
void TakeFile(const std::wstring& path)
{
    if (!RemoveFile(path))
        Job().Log(L"delete-files.nfo2 cannot delete %s : %d", path, GetLastError());
}

/// Whether a folder between `folder` and the file `name` below it is a link, which may lead anywhere.
bool LiesBehindLink(const std::wstring& folder, std::wstring_view name)
{
    std::wstring path = folder;
    const std::vector<std::wstring_view> elements = Split(name, L'\\');
    for (size_t i = 0; i + 1 < elements.size(); ++i)
    {
        path = JoinWithBackslash(path, elements[i]);
        const std::optional<FileInfo> local = GetFileInfo(path);
        if (!local || local->IsLink())
            return true;
    }
    return false;
}

/// A file that a named folder holds goes only while it is as the recorded release left it: else it is the player's.
void TakeRecordedFile(const std::wstring& folder, std::wstring_view name, const FileListEntry& entry)
{
    if (LiesBehindLink(folder, name))
        return;
    const std::wstring path = JoinWithBackslash(folder, name);
    const std::optional<FileInfo> local = GetFileInfo(path);
    if (!local || local->IsFolder() || local->IsLink())
        return;
    if (HasListedSizeAndTime(*local, entry))
        TakeFile(path);
    else
        Job().Log(L"delete-files.nfo2 leaves a file that changed since its release : %s", path);
}

/// A line that reaches another file than it names, by an alias that the file system keeps, would take that file.
bool ReachesAnotherFile(const std::wstring& install_folder, const std::wstring& name)
{
    const std::optional<std::wstring> reached = FindElementReachedInstead(install_folder, name);
    if (reached)
        Job().Log(L"delete-files.nfo2 reaches another file than it names : %s / %s", name, *reached);
    return reached.has_value();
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

bool ProcessDeleteList(const std::wstring& location, const DeleteScope& scope)
{
    // A portal's page, or a server's page for a missing list, would have its lines taken for names.
    Bytes bytes;
    const Fetched fetched = FetchDeleteList(LocationUrl(location, L"delete-files.nfo2"), bytes);
    if (fetched != Fetched::List)
        return fetched == Fetched::None;

    const std::optional<std::vector<std::wstring>> names = ReadDeleteList(bytes, scope.listed);
    if (!names)
        return Job().Fail(ErrorResult::BadList);

    if (!ApplyDeleteList(*names, scope))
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
    FileNameSet names(FileNameSet::Holds::FilesAndFolders);
    std::vector<std::wstring> lines;
    for (const std::wstring_view line : SplitNonEmpty(text, L"\r\n"))
    {
        std::optional<std::wstring> name = CleanUntrustedName(line);
        if (!name)
        {
            Job().Log(L"delete-files.nfo2 Error Line : %s", line);
            return std::nullopt;
        }
        if (const std::optional<std::wstring> earlier = names.Add(*name))
        {
            Job().Log(L"delete-files.nfo2 names one file twice : %s / %s", *earlier, *name);
            return std::nullopt;
        }
        if (const std::wstring* file = FindListed(kept, *name))
        {
            Job().Log(L"delete-files.nfo2 names a file of files.nfo : %s / %s", *name, *file);
            return std::nullopt;
        }
        lines.push_back(std::move(*name));
    }

    if (const std::optional<ReservedNameClash> clash = FindReservedName(names, Job().GameCode()))
    {
        Job().Log(L"delete-files.nfo2 names a file of the launcher's : %s / %s", clash->name, clash->launchers);
        return std::nullopt;
    }
    return lines;
}

bool ApplyDeleteList(const std::vector<std::wstring>& names, const DeleteScope& scope)
{
    if (std::ranges::any_of(names,
                            [&](const std::wstring& name) { return ReachesAnotherFile(scope.install_folder, name); }))
        return false;

    // The publisher's names are the publisher's files, whatever installed them; a folder's other files may be the
    // player's. The files go first, so that a folder named before them is judged without them.
    std::vector<std::pair<std::wstring_view, std::wstring>> folders;
    for (const std::wstring& name : names)
    {
        std::optional<std::wstring> path = JoinUntrusted(scope.install_folder, name);
        const std::optional<FileInfo> local = path ? GetFileInfo(*path) : std::nullopt;
        if (!local || local->IsLink())
            continue;
        if (local->IsFolder())
            folders.emplace_back(name, std::move(*path));
        else
            TakeFile(*path);
    }

    const RecordedFiles recorded(scope.recorded);
    for (const auto& [name, path] : folders)
    {
        for (const FileListEntry* entry : recorded.Inside(name))
            TakeRecordedFile(path, std::wstring_view(entry->path).substr(name.size() + 1), *entry);
        if (!RemoveEmptyFolders(path))
            Job().Log(L"delete-files.nfo2 leaves a folder that still holds other files : %s", path);
    }
    return true;
}

} // namespace qel
