#include "engine/patch/delete_list.h"

#include "engine/job/job_state.h"
#include "engine/patch/file_list.h"
#include "foundation/files/file_system.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/net/remote_file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/strings.h"
#include "games/reserved_names.h"

#include <algorithm>

namespace qel {
namespace {

/// The listed file that `name` reaches, or one that it holds as a folder; null when there is none.
const std::wstring* FindListed(const FileNameSet& listed, std::wstring_view name)
{
    const std::wstring* file = listed.Find(name);
    return file ? file : listed.FindInside(name);
}

/// The clean names of the lines, unless one of them would take what the list of the release keeps.
std::optional<std::vector<std::wstring>> ReadDeleteList(std::wstring_view text,
                                                        const std::vector<FileListEntry>& listed)
{
    FileNameSet kept;
    for (const FileListEntry& entry : listed)
        kept.Add(entry.path);

    FileNameSet names(FileNameSet::Holds::FilesAndFolders);
    std::vector<std::wstring> lines;
    for (const std::wstring_view line : SplitNonEmpty(text, L"\r\n"))
    {
        std::optional<std::wstring> name = CleanUntrustedName(line);
        if (!name)
            continue;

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

/// A line that reaches another file than it names, by an alias that the file system keeps, would take that file.
bool ReachesAnotherFile(const std::wstring& install_folder, const std::wstring& name)
{
    const std::optional<std::wstring> reached = FindElementReachedInstead(install_folder, name);
    if (reached)
        Job().Log(L"delete-files.nfo2 reaches another file than it names : %s / %s", name, *reached);
    return reached.has_value();
}

} // namespace

void ProcessDeleteList(const std::wstring& location, const std::wstring& install_folder,
                       const std::vector<FileListEntry>& listed)
{
    // The lines of an error page would be taken for names.
    const std::wstring url = LocationUrl(location, L"delete-files.nfo2");
    const Result<HttpAnswer> answer = HttpGetBytesEx(url, Job().Transfer());
    if (!answer || answer->status != http_status::kOk || answer->body.empty())
    {
        Job().Log(L"delete-files.nfo2 Download Fail - target : %s", url);
        return;
    }

    ApplyDeleteList(Utf8ToUtf16(answer->body), install_folder, listed);
}

void ApplyDeleteList(std::wstring_view text, const std::wstring& install_folder,
                     const std::vector<FileListEntry>& listed)
{
    const std::vector<std::wstring> names = ReadDeleteList(text, listed).value_or(std::vector<std::wstring>());
    if (std::ranges::any_of(names, [&](const std::wstring& name) { return ReachesAnotherFile(install_folder, name); }))
        return;

    for (const std::wstring& name : names)
    {
        const std::optional<std::wstring> path = JoinUntrusted(install_folder, name);
        if (path && IsFolder(*path))
            DeleteFolderTree(*path);
        else if (path)
            RemoveFile(*path);
    }
}

} // namespace qel
