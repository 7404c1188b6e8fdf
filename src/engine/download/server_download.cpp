/*
 * Fetches listed files over HTTP, either as plain downloads into a folder or inflated directly to
 * their place in the install folder. Both entry points go through `Transfer`, which opens one set
 * of strategies for the whole list, and they stop at the first file that fails. For each file a
 * head request through WinINet has to succeed first; `TryEach` then gives the body to WinINet and,
 * if that fails, to WinHTTP. The job's count of done bytes is shared by all these steps, so each
 * failed attempt has to hand back what it added.
 */
#include "engine/download/server_download.h"

#include "engine/download/winhttp_strategy.h"
#include "engine/download/wininet_strategy.h"
#include "engine/job/connections.h"
#include "engine/job/job_checksum.h"
#include "engine/lists/patch_file.h"
#include "foundation/files/file_system.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/text/display.h"
#include "foundation/text/path.h"

#include <algorithm>

namespace qel {
namespace {

/// The end of a partial file is fetched again: it is the part that a crash or a power cut may have spoilt.
constexpr uint64_t kResumeOverlap = 128 * kKiB;

/// Runs `attempt`; if that fails, what it counted as done is taken back, for the next one to count again.
template <typename Attempt>
bool CountIfGood(Attempt attempt)
{
    // With 500 bytes done before and 300 added by an attempt that then fails, the count returns to
    // 500, and the next attempt can add the full size without passing the total.
    const uint64_t done_before = Job().GetDoneBytes();
    if (attempt())
        return true;

    Job().SetDoneBytes(done_before);
    return false;
}

/// The file at `next`, when it is fetched whole and comes with the head of its answer: one whose requests are worth
/// sending while the last file is written, since each blocking call costs a small file more than its transfer.
const FileListEntry* NextSmallWholeFile(std::vector<FileListEntry>::const_iterator next,
                                        std::vector<FileListEntry>::const_iterator end)
{
    // The test against `end` has to come first, because the caller passes `entry + 1`, which for
    // the last entry can't be dereferenced.
    if (next == end || !next->IsWholeFile() || next->packed_size > HttpClientBase::kLargestReadAhead)
        return nullptr;
    return &*next;
}

// Opens without cutting: what an earlier run left is still needed by `IsFileComplete` and
// `PrepareResume`. On failure the job has already been failed, and the caller only tests the
// returned file.
File CreateDownloadFile(const std::wstring& path)
{
    File file = File::Open(path, File::Mode::OpenOrCreate);
    if (!file)
    {
        // Read before anything else is called, since logging could overwrite the thread's last
        // error.
        const DWORD error = GetLastError();
        Job().Log(L"Cannot create file (%s) at CreateDownloadFile : %s", path, GetSystemErrorText(error));
        Job().Fail(ErrorResult::CreateFile, error);
    }
    return file;
}

// A record with checksum 0 never counts as complete here, whatever its size. The size is compared
// first because it is cheap, while the checksum reads the whole file.
bool IsFileComplete(File& file, const FileRecord& record)
{
    if (record.checksum == 0 || file.Size() != record.size)
        return false;

    Job().SetStage(Stage::Verifying);
    return CountIfGood([&] { return GetFileAdler32WithProgress(file, record.size, record.size) == record.checksum; });
}

/// The part of a partial file that is worth keeping; none if it is tiny, unreadable or not partial at all.
DownloadPosition PrepareResume(File& file, uint64_t expected_size)
{
    // A size that can't be read counts as 0 and so leads to a full download. For an expected 5000
    // KiB, a file of 1000 KiB keeps its first 872 KiB, while one of 5000 KiB or more keeps
    // nothing.
    const uint64_t size = file.Size().value_or(0);
    if (size <= kResumeOverlap || size >= expected_size)
        return {};

    const uint64_t kept = size - kResumeOverlap;
    // The checksum of the kept bytes goes into the position, so that the transfer can carry it on
    // and end with one for the whole file.
    const std::optional<uint32_t> checksum = GetFileAdler32WithProgress(file, kept, 0);
    return checksum ? DownloadPosition{kept, *checksum} : DownloadPosition{};
}

// Changes only the wording of the mismatch logs.
enum class TransferMode
{
    Whole,
    Resumed,
};

// Judges by what the transfer counted, without reading the file again. `kAnySize` turns off the
// size test and checksum 0 the other, so a record with both passes with whatever came.
bool VerifyDownloadedFile(const FileRecord& expected, const DownloadPosition& received, const std::wstring& path,
                          TransferMode mode)
{
    const wchar_t* const remark = mode == TransferMode::Resumed ? L" with Resume Mode" : L"";
    if (expected.size != kAnySize && expected.size != received.bytes)
    {
        Job().Log(L"File Size Mismatch at DownloadFiles (%s%s) : src(%I64u) vs local(%I64u)", path, remark,
                  expected.size, received.bytes);
        return Job().Fail(ErrorResult::SizeMismatch);
    }

    if (expected.checksum != 0 && expected.checksum != received.checksum)
    {
        Job().Log(L"File CRC Mismatch at DownloadFiles (%s%s) : src(%u) vs local(%u)", path, remark, expected.checksum,
                  received.checksum);
        // The strategies keep no trace of their own, so the heading stands alone.
        Job().Log(L"HTTPDownload Trace");
        return Job().Fail(ErrorResult::ChecksumMismatch);
    }
    return true;
}

} // namespace

struct CServerDownload::Strategies
{
    /// Makes `attempt` with the first choice and then, unless a cancel is why it failed, with the fallback.
    template <typename Attempt>
    bool TryEach(Attempt attempt)
    {
        const auto with = [&](CHTTPDownloadStrategy& strategy) {
            return Job().ShouldContinue() && CountIfGood([&] { return attempt(strategy); });
        };
        // The fallback is skipped when WinINet saw the file change between its head and its body,
        // since WinHTTP doesn't compare its answer with that head.
        return with(wininet) || (!wininet.FoundReplacedFile() && with(winhttp));
    }

    CWinInetStrategy wininet;
    CWinHTTPStrategy winhttp;
};

template <typename Work>
bool CServerDownload::Transfer(const std::wstring& base_url, const DownloadOptions& options, Work work)
{
    Strategies strategies{{}, CWinHTTPStrategy(base_url)};
    // The session has to be open before a connection is made in it. Both then serve every file
    // that `work` handles.
    strategies.wininet.Initialize(options);
    strategies.wininet.Connect(base_url);

    statistics_.Begin(base_url);
    const bool succeeded = work(strategies);
    statistics_.End(succeeded ? DownloadEndState::Succeeded : DownloadEndState::Failed, Job().GetDoneBytes());
    return succeeded;
}

// An empty list succeeds.
bool CServerDownload::DownloadFiles(const std::wstring& base_url, const std::wstring& folder,
                                    const std::vector<FileRecord>& files, const DownloadOptions& options)
{
    return Transfer(base_url, options, [&](Strategies& strategies) {
        return std::ranges::all_of(files,
                                   [&](const FileRecord& file) { return DownloadRecord(strategies, file, folder); });
    });
}

bool CServerDownload::Download(CPatchDownInfo& info, const std::wstring& install_folder, const DownloadOptions& options)
{
    Job().SetStage(Stage::Downloading);
    // A gate that the caller already put into `info` is kept; a new one is stored there, so it
    // outlives this call.
    if (!info.names)
        info.names = std::make_shared<NameGate>(install_folder, Job().GameCode());
    return Transfer(info.base_url, options, [&](Strategies& strategies) {
        const auto fetch = [&](FileListEntry& entry, const FileListEntry* next) {
            // Whole files are inflated into the install folder at once, delta files are only
            // stored in the download folder, and an entry that is neither needs nothing from the
            // server.
            if (entry.IsWholeFile())
                return InflateIntoPlace(strategies, entry, next, *info.names);
            if (!entry.IsDelta())
                return true;

            const DeltaInfo& delta = entry.ChosenDelta();
            // Describes the patch file itself, so it takes the delta's size and checksum and not
            // those of the file that the patch produces.
            const FileRecord record{entry.patch_name, delta.delta_checksum, delta.delta_size};
            return DownloadRecord(strategies, record, info.download_folder);
        };
        std::vector<FileListEntry>& entries = info.patch_list;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry)
        {
            if (!fetch(*entry, NextSmallWholeFile(entry + 1, entries.end())))
                return false;
        }
        return true;
    });
}

bool CServerDownload::DownloadRecord(Strategies& strategies, const FileRecord& record, const std::wstring& folder)
{
    // The name comes from a list, so a name that can't be joined to the folder fails the job
    // before any request or folder is made for it.
    const std::optional<std::wstring> target = JoinUntrusted(folder, record.name);
    if (!target)
    {
        Job().Log(L"Error Line : %s", record.name);
        return Job().Fail(ErrorResult::BadList);
    }

    const std::wstring url_path = UrlEscape(record.name);
    // Asked before the folders are created, so a file that the server lacks leaves no empty
    // folders behind.
    if (!strategies.wininet.CheckValidRemoteFile(url_path, record.size))
        return false;

    CreateParentFoldersSecure(*target);
    return strategies.TryEach(
        [&](CHTTPDownloadStrategy& strategy) { return DownloadSingleFile(record, *target, url_path, strategy); });
}

bool CServerDownload::InflateIntoPlace(Strategies& strategies, FileListEntry& entry, const FileListEntry* next,
                                       NameGate& gate)
{
    const std::optional<std::wstring> found = FindPatchTarget(&gate, entry.path);
    if (!found)
        return false;
    const std::wstring& target = *found;

    const std::wstring url_path = UrlEscape(entry.patch_name);
    // The server holds the packed file, hence `packed_size`; `entry.checksum` further down belongs
    // to the inflated content.
    if (!strategies.wininet.CheckValidRemoteFile(url_path, entry.packed_size, CWinInetStrategy::Prefetch::WholeFile))
        return false;
    if (next)
        strategies.wininet.SendAhead(UrlEscape(next->patch_name));
    File file = CreatePatchTarget(target);
    if (!file)
        return false;

    std::optional<uint32_t> checksum;
    strategies.TryEach([&](CHTTPDownloadStrategy& strategy) {
        // WinINet may have written part of the output before it failed. WinHTTP starts again from
        // the first byte, and without the cut a shorter result would keep an old tail.
        if (&strategy == &strategies.winhttp && !file.Truncate(0))
            return Job().Fail(ErrorResult::WriteFile, GetLastError());

        checksum = strategy.DownloadAndInflate(file, url_path, entry);
        return checksum.has_value();
    });

    if (!checksum)
        return false;
    // Compared after `TryEach`, so a mismatch is final and doesn't bring in the fallback. The file
    // is committed only once its content matches.
    if (*checksum != entry.checksum)
    {
        Job().Log(L"File CRC Mismatch at Decompress (%s) : src(%u) vs local(%u)", target, entry.checksum, *checksum);
        return Job().Fail(ErrorResult::ChecksumMismatch);
    }
    if (!CommitPatchedFile(file, target, entry.time))
        return false;

    // Set only after the commit, so an entry that failed keeps its former kind.
    entry.kind = PatchKind::InPlace;
    return true;
}

// Runs once per strategy. Since a failed transfer removes the file, the second strategy finds no
// partial one to resume.
bool CServerDownload::DownloadSingleFile(const FileRecord& record, const std::wstring& target,
                                         const std::wstring& url_path, CHTTPDownloadStrategy& strategy)
{
    File file = CreateDownloadFile(target);
    if (!file)
        return false;
    if (IsFileComplete(file, record))
        return true;

    Job().SetStage(Stage::Downloading);
    DownloadPosition position = PrepareResume(file, record.size);
    // Reading a large partial file takes time in which a cancel may come. Returning here, before
    // the transfer, leaves that file on disk for a later resume.
    if (!Job().ShouldContinue())
        return false;

    // Settled before the transfer, which moves `position` forward and would make every download
    // look resumed.
    const TransferMode mode = position.bytes != 0 ? TransferMode::Resumed : TransferMode::Whole;
    const bool received = strategy.DownloadFile(file, url_path, {record.size, record.checksum}, position);
    // Closed before the result is judged, because a failing close means that data may not have
    // reached the disk, and because the file may have to be removed next.
    const bool stored = file.Close() || Job().Fail(ErrorResult::WriteFile, GetLastError());
    LogConnectionInfo();

    if (!received || !stored || !VerifyDownloadedFile(record, position, target, mode))
    {
        RemoveFile(target);
        return false;
    }

    if (job_kind_ == JobKind::Install)
        Job().Log(L"Download Success : %s / CRC : %u / Size : %I64u", target, position.checksum, position.bytes);
    return true;
}

void CServerDownload::LogConnectionInfo()
{
    if (!traces_connections_)
        return;

    std::wstring connections;
    for (const ConnectionInfo& connection : ListHttpConnections())
        connections += connection.Text() + L'/';

    // Runs after each transfer, but logs only when the list differs from the last one, so a steady
    // set of connections appears once.
    if (connections != last_connections_)
        Job().Log(L"HttpConnectionInfo : %s", connections);
    last_connections_ = std::move(connections);
}

} // namespace qel
