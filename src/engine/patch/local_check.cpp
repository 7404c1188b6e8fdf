#include "engine/patch/local_check.h"

#include "engine/job/job_checksum.h"
#include "engine/job/job_state.h"
#include "engine/lists/file_list_cache.h"
#include "engine/lists/patch_file.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/text/display.h"
#include "foundation/text/path.h"
#include "games/reserved_names.h"

#include <algorithm>

namespace qel {
namespace {

constexpr Milliseconds kOpenRetryPauses[] = {200ms, 300ms, 400ms, 500ms, 600ms, 1000ms};
/// Whether a listed file is one of those that a launcher running from the folder keeps there or in a folder of its own
/// there, such as the library of the other build's host.
bool NamesLauncherFile(std::wstring_view path)
{
    return std::ranges::any_of(kLauncherFilesBesideHost,
                               [&](std::wstring_view name) { return path.find(name) != path.npos; });
}

/// A virus scanner or the closing game may hold the file for a moment.
File OpenPatiently(const std::wstring& path)
{
    File file = File::Open(path, File::Mode::Read);
    for (const Milliseconds pause : kOpenRetryPauses)
    {
        if (file || !Job().Wait(pause))
            return file;
        file = File::Open(path, File::Mode::Read);
    }

    if (!file)
    {
        const DWORD error = GetLastError();
        Job().Log(L"Create File Fail at CheckPatchFiles : %s(%d)", path, error);
        Job().Fail(ErrorResult::CreateFile, error);
    }
    return file;
}

/// The cached list, unless it is the one that the server still has.
FileListMap LoadPreviousFileList(uint32_t game_code, const std::wstring& folder, const FileListCache& served)
{
    const FileListCache cache = LoadFileListCache(game_code, folder);
    if (IsRecordedRelease(cache, served))
        return {};
    return ParseFileListText(cache.nfo_content);
}

class LocalCheck
{
public:
    LocalCheck(uint32_t game_code, const std::wstring& folder, CPatchDownInfo& info, PatchSizeAccount& account)
        : game_code_(game_code), folder_(folder), info_(info), account_(account)
    {
        if (!info_.names)
            info_.names = std::make_shared<NameGate>(folder_, game_code_);
    }

    bool Run()
    {
        const bool own_folder = GetProgramPath().find(folder_) != std::wstring::npos;
        for (const FileListEntry& entry : info_.list.entries)
        {
            if (!Job().ShouldContinue())
                return false;
            if (own_folder && NamesLauncherFile(entry.path))
                continue;
            if (!CheckEntry(entry))
                return false;
        }
        return true;
    }

private:
    /// Nearly every file is settled here, by what its folder says about it.
    bool CheckEntry(const FileListEntry& entry)
    {
        const Verdict<GatePath> target = info_.names->Admit(entry.path);
        if (!target)
        {
            Job().Log(L"%s", target.Refusal().Describe(L"files.nfo"));
            return Job().Fail(ErrorResult::BadList);
        }
        const std::optional<FolderEntry>& local = target->Found();
        if (!local || local->IsFolder())
            AddToPatchList(entry, 0, std::nullopt);
        else if (!HasListedSizeAndTime(*local, entry))
            return CheckContent(entry, target->Path());

        Job().AddDoneBytes(entry.size);
        return true;
    }

    bool CheckContent(const FileListEntry& entry, const std::wstring& path)
    {
        File file = OpenPatiently(path);
        if (!file)
            return false;

        const uint64_t size = file.Size().value_or(0);
        if (size != entry.size && entry.deltas.empty())
        {
            Job().AddDoneBytes(entry.size);
            AddToPatchList(entry, size, std::nullopt);
            return true;
        }

        const std::optional<uint32_t> checksum = GetLocalChecksum(entry, file, size);
        if (!checksum)
            return false;

        file.Close();
        if (size == entry.size && *checksum == entry.checksum)
            CreateFileSecure(path, FILE_WRITE_ATTRIBUTES, OPEN_EXISTING).SetTimes(entry.time, entry.time, entry.time);
        else
            AddToPatchList(entry, size, checksum);
        return true;
    }

    /// Adds the entry's size to the done bytes, whatever the file's own.
    std::optional<uint32_t> GetLocalChecksum(const FileListEntry& entry, File& file, uint64_t size)
    {
        if (const auto known = LookupPreviousChecksum(entry.path, size, file.LastWriteTime().value_or(FILETIME{})))
        {
            Job().AddDoneBytes(entry.size);
            return known;
        }

        const std::optional<uint32_t> checksum = GetFileAdler32WithProgress(file, size, entry.size);
        if (checksum)
        {
            Job().AddDoneBytes(entry.size - std::min(size, entry.size));
        }
        else if (!Job().IsCancelled())
        {
            const DWORD error = GetLastError();
            Job().Log(L"File Read Error while calculating CRC file (%s) error code = %d, %s", entry.path, error,
                      GetSystemErrorText(error));
            Job().Fail(ErrorResult::ReadFile, error);
        }
        return checksum;
    }

    /// The checksum of a file that is still as the last patch left it.
    std::optional<uint32_t> LookupPreviousChecksum(const std::wstring& path, uint64_t size, const FILETIME& time)
    {
        // Loaded on first need: a game that is up to date never pays for it.
        if (!previous_list_)
            previous_list_ = LoadPreviousFileList(game_code_, folder_, info_.fetched_list);

        const auto found = previous_list_->find(path);
        if (found == previous_list_->end() || found->second.size != size || !IsSameFileTime(found->second.time, time))
            return std::nullopt;
        return found->second.checksum;
    }

    void AddToPatchList(const FileListEntry& listed, uint64_t local_size, std::optional<uint32_t> local_checksum)
    {
        FileListEntry& entry = info_.patch_list.emplace_back(listed);
        info_.download_list.push_back(ChoosePatchFile(info_.list.version, entry, local_checksum));
        account_.AddFile(local_size, entry);
    }

    uint32_t game_code_;
    const std::wstring& folder_;
    CPatchDownInfo& info_;
    PatchSizeAccount& account_;
    std::optional<FileListMap> previous_list_;
};

} // namespace

bool CheckFilesAgainstList(uint32_t game_code, const std::wstring& install_folder, CPatchDownInfo& info,
                           PatchSizeAccount& account)
{
    return LocalCheck(game_code, install_folder, info, account).Run();
}

} // namespace qel
