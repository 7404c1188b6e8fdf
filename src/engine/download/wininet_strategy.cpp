/*
 * Downloads files over one WinINet connection that is kept from file to file. `Initialize` and
 * `Connect` come first; then each file needs `CheckValidRemoteFile`, whose answer is kept in
 * `head_`, before `DownloadFile` or `DownloadAndInflate` fetches the body. A GET from the first
 * byte is compared with that head, so a file replaced in between is noticed. Trouble on the line
 * is met twice: `SendPatiently` repeats a request, and `ReadOrReopen` continues a broken body at
 * the offset reached.
 */
#include "engine/download/wininet_strategy.h"

#include "engine/job/job_state.h"
#include "foundation/text/display.h"

namespace qel {
namespace {

// Used up only by time-outs and failed connections; other errors end the attempts at once.
constexpr int kRequestAttempts = 5;

/// Large enough for a fast line, and small enough that the bar still moves on a slow one.
constexpr size_t kReadSize = 256 * kKiB;

/// What the log shows for a server that names no size.
constexpr uint64_t kUnknownLength = ~uint64_t{0};

// If the server names no modification time, the present one stands in, which a file already on
// disk will hardly match.
FILETIME RemoteTime(const CHTTPClient& client)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return ToFileTime(client.QueryLastModified().value_or(now));
}

// A differing size settles it without a log line. A local time that can't be read becomes zero and
// so counts as a mismatch, which leads to a download.
bool IsLocalFileCurrent(const File& file, const std::wstring& path, uint64_t expected_size, const FILETIME& remote)
{
    if (file.Size() != expected_size)
        return false;

    const FILETIME local = file.LastWriteTime().value_or(FILETIME{});
    if (IsSameFileTime(local, remote))
        return true;

    Job().Log(L"%s file time mismatch : remote(%u,%u) vs local(%u,%u)", path, remote.dwHighDateTime,
              remote.dwLowDateTime, local.dwHighDateTime, local.dwLowDateTime);
    return false;
}

bool FailToWrite(const std::wstring& path, uint64_t position)
{
    // Has to be read first, before the logging can replace it.
    const DWORD error = GetLastError();
    Job().Log(L"Cannot WriteFile (%s %dByte) at HTTPDownloadFile : %s", path, position, GetSystemErrorText(error));
    return Job().Fail(ErrorResult::WriteFile, error);
}

} // namespace

bool CWinInetStrategy::Initialize(const DownloadOptions& options)
{
    check_local_files_ = options.check_local_files;
    if (client_.Open(Job().Transfer(options.timeout)))
        return true;

    Job().Log(L"Cannot Initialize Inet Client! : %s", client_.ErrorText());
    return Job().Fail(ErrorResult::OpenSession, client_.LastError());
}

bool CWinInetStrategy::Connect(const std::wstring& base_url)
{
    const std::optional<Url> url = ParseUrl(base_url);
    if (url && client_.Connect(*url))
    {
        // From here on, requests pass only the path of a file below this base.
        client_.SetBasePath(url->path);
        return true;
    }

    Job().Log(L"Cannot connect to %s : %s(%s)", base_url, client_.ResponseInfoText(), client_.ErrorText());
    return Job().Fail(ErrorResult::Connect, client_.LastError());
}

template <typename Request>
bool CWinInetStrategy::SendPatiently(const std::wstring& path, const wchar_t* step, Request request)
{
    // The job is asked before each attempt, so a cancel also ends the retries. After a failure the
    // client still holds the last error, which the callers report.
    for (int attempt = 0; attempt < kRequestAttempts && Job().ShouldContinue(); ++attempt)
    {
        if (request())
            return true;

        const DWORD error = client_.LastError();
        const bool passing = error == CHTTPClient::kErrorTimeout || error == CHTTPClient::kErrorCannotConnect;
        // Formatted twice: the doubled percent signs survive this pass and are filled in by
        // `LogFailure`. A time-out in `HTTPOpenFile` gives "Retry - Cannot retrieve file (%s) at
        // HTTPOpenFile : %s(%d,%s)".
        LogFailure(Format(L"%sCannot retrieve file (%%s) at %s : %%s(%%d,%%s)", passing ? L"Retry - " : L"", step),
                   path);
        if (!passing)
            break;
    }
    return false;
}

bool CWinInetStrategy::CheckValidRemoteFile(const std::wstring& path, uint64_t expected_size, Prefetch prefetch)
{
    // What was learnt about the previous file is dropped first, so a check that fails leaves no
    // old head to compare with and no old flag to hold back the fallback.
    head_ = {};
    found_replaced_ = false;
    const auto head = [&] { return prefetch == Prefetch::WholeFile ? client_.HeadThenGet(path) : client_.Head(path); };
    // The detail tells a server that can't be reached from one whose file is missing or isn't the listed one.
    if (!SendPatiently(path, L"CheckValidRemoteFile", head))
        return Job().Fail(ErrorResult::RemoteFileInvalid, static_cast<int32_t>(client_.LastError()));

    if (const uint32_t status = client_.QueryStatusCode(); !http_status::CarriesFile(status))
    {
        Job().Log(L"Cannot retrieve file (%s) at CheckValidRemoteFile : HTTP status %u", path, status);
        return Job().Fail(ErrorResult::RemoteFileInvalid, static_cast<int32_t>(status));
    }

    // A network that wants the player to sign in answers with its own page; it is not the publisher's file.
    if (IsWebPageType(client_.QueryContentType()))
    {
        Job().Log(L"Cannot retrieve file (%s) at CheckValidRemoteFile : a web page came", path);
        return Job().Fail(ErrorResult::WebPage);
    }

    // Recorded only once the status and the content type have passed, so an error or sign-in page
    // never serves as the reference for the body.
    head_ = {path, client_.QueryContentLength(), client_.QueryLastModified()};
    const uint64_t remote_size = head_.length.value_or(kUnknownLength);
    // A missing length doesn't pass for a listed size: with 1000 listed, the comparison is against
    // 18446744073709551615 and fails.
    if (expected_size == kAnySize || expected_size == remote_size)
        return true;

    Job().Log(L"Remote File size is mismatch %I64u(nfo) vs %I64u(remote) : %s", expected_size, remote_size, path);
    return Job().Fail(ErrorResult::RemoteFileInvalid);
}

bool CWinInetStrategy::DownloadFile(File& file, const std::wstring& path, const DownloadTarget& target,
                                    DownloadPosition& position)
{
    // A position other than 0 asks only for the rest of the file.
    if (!HTTPOpenFile(path, position.bytes))
        return false;

    const FILETIME remote_time = RemoteTime(client_);
    // Only for files without a checksum, which `IsFileComplete` can't judge. It has to come before
    // `HTTPDownloadFile`, which cuts the file. A file of full length gets here with position 0,
    // because `PrepareResume` keeps nothing of it.
    if (check_local_files_ && target.checksum == 0 && IsLocalFileCurrent(file, path, target.size, remote_time))
    {
        // The body is left unread. The position is set to the full size so that the caller's size
        // check passes, and the bytes count as done as if they had been transferred.
        client_.CloseRequest();
        position.bytes = target.size;
        Job().AddDoneBytes(target.size);
        return true;
    }

    const bool received = HTTPDownloadFile(file, path, target, position);
    client_.CloseRequest();

    // Only a whole file gets the server's time: a later check would take a cut one for current.
    if (received)
        file.SetTimes(remote_time, remote_time, remote_time);
    return received;
}

std::optional<uint32_t> CWinInetStrategy::DownloadAndInflate(File& file, const std::wstring& path,
                                                             const FileListEntry& entry)
{
    if (!writer_.Start(file, entry) || !HTTPOpenFile(path, 0))
        return std::nullopt;

    // A broken body is taken up where it broke: from its start, the inflater would get the stream twice.
    for (;;)
    {
        // The offset counts bytes of the packed body, not of the inflated output: after 300000
        // packed bytes, a new request starts at 300000 however much was written.
        const std::optional<ByteView> block = ReadOrReopen(path, writer_.Received());
        if (block && block->empty())
            break;
        if (!block || !writer_.InflateToFile(*block))
        {
            client_.CloseRequest();
            return std::nullopt;
        }
    }

    // An empty result is accepted only for an entry whose listed size is 0.
    if (writer_.Written() == 0 && entry.size != 0)
    {
        FailOnEmptyBody(path);
        return std::nullopt;
    }
    return writer_.Finish();
}

bool CWinInetStrategy::IsFileOfItsHead(const std::wstring& path)
{
    // Without a head for this path there is nothing to compare, and the answer is accepted.
    if (head_.path != path)
        return true;

    const std::optional<uint64_t> length = client_.QueryContentLength();
    const std::optional<SYSTEMTIME> time = client_.QueryLastModified();
    // A value counts only if both answers carry it, so a server that leaves out a header isn't
    // taken for one that changed the file. A head of 1000 bytes followed by a body of 1200 is a
    // change.
    const bool other_length = head_.length && length && *head_.length != *length;
    const bool other_time =
        head_.last_modified && time && !IsSameFileTime(ToFileTime(*head_.last_modified), ToFileTime(*time));
    if (!other_length && !other_time)
        return true;

    client_.CloseRequest();
    // Tells `TryEach` not to go on to WinHTTP; the next `CheckValidRemoteFile` clears it.
    found_replaced_ = true;
    Job().Log(L"%s changed on the server between its requests : %I64u bytes, then %I64u", path,
              head_.length.value_or(kUnknownLength), length.value_or(kUnknownLength));
    return Job().Fail(ErrorResult::RemoteFileInvalid);
}

bool CWinInetStrategy::HTTPOpenFile(const std::wstring& path, uint64_t offset)
{
    const auto request = [&] { return offset == 0 ? client_.Get(path) : client_.GetFrom(path, offset); };
    if (!SendPatiently(path, L"HTTPOpenFile", request))
        return Job().Fail(ErrorResult::OpenRequest, client_.LastError());

    // The client itself skips ahead in a whole file that came in place of a range.
    const uint32_t status = client_.QueryStatusCode();
    // Only a request from the first byte is compared with the head. For a file of 1000 bytes
    // continued at 400, a partial answer has a length of 600, which would wrongly look like a
    // changed file.
    if (http_status::CarriesFile(status) || (offset != 0 && status == http_status::kPartialContent))
        return offset != 0 || IsFileOfItsHead(path);

    client_.CloseRequest();
    Job().Log(L"Cannot retrieve file (%s) at HTTPOpenFile : HTTP status %u", path, status);
    return Job().Fail(ErrorResult::OpenRequest, status);
}

bool CWinInetStrategy::HTTPDownloadFile(File& file, const std::wstring& path, const DownloadTarget& target,
                                        DownloadPosition& position)
{
    // Cut now, not at the end: what a killed run leaves must not have the full length with old bytes in it.
    const uint64_t start = position.bytes;
    if (!file.Truncate(start))
        return FailToWrite(path, start);

    int short_reads = 0;
    while (!target.IsExceededBy(position.bytes))
    {
        // The position is also where a broken body is taken up again, so it must equal what has
        // been written so far.
        const std::optional<ByteView> block = ReadOrReopen(path, position.bytes);
        if (!block)
            return false;
        if (block->empty())
            break;

        if (!position.Append(file, *block))
            return FailToWrite(path, position.bytes);
        // The last block is normally short: 600 KiB come as 256, 256 and 88. Hence only a second
        // short one is worth the log line below.
        if (block->size() < kReadSize)
            ++short_reads;
    }

    // A file that its list gives as empty is whole with an empty body; failing it would fetch it again for ever.
    if (position.bytes == start && target.size != 0)
        return FailOnEmptyBody(path);
    if (short_reads > 1)
        Job().Log(L"%d insufficient receives were detected. Download history is not reliable.", short_reads);
    return true;
}

// Returns a block, an empty one at the end of the body, or nothing on a cancel or a lasting
// failure. `offset` must be the number of body bytes already used, or bytes would be repeated or
// lost.
std::optional<ByteView> CWinInetStrategy::ReadOrReopen(const std::wstring& path, uint64_t offset)
{
    if (!Job().ShouldContinue())
        return std::nullopt;
    // An empty block is a result too, so the end of the body doesn't cause a new request.
    if (const std::optional<ByteView> block = client_.Read(kReadSize))
        return block;

    LogFailure(L"Retry - Cannot Read file (%s) at HTTPDownloadFile : %s(%d:%s)", path);
    // Opening has its own five attempts. If the body broke before its first byte, the offset is 0
    // and the new answer is compared with the head again.
    if (!HTTPOpenFile(path, offset))
    {
        LogFailure(L"Cannot retrieve file (%s) at HTTPDownloadFile : %s(%d,%s)", path);
        return std::nullopt;
    }

    // One reopening per call: a second failed read is final for this strategy. A read that
    // succeeds lets a later break be mended in the same way.
    const std::optional<ByteView> block = client_.Read(kReadSize);
    if (!block)
    {
        LogFailure(L"Cannot Read file (%s) at HTTPDownloadFile : %s(%d,%s)", path);
        Job().Fail(ErrorResult::ReadResponse, client_.LastError());
    }
    return block;
}

bool CWinInetStrategy::FailOnEmptyBody(const std::wstring& path) const
{
    LogFailure(L"File size is zero(%s) : %s(%d,%s)", path);
    return Job().Fail(ErrorResult::ReadResponse, client_.LastError());
}

// `format` has to take the subject, the response text, the error number and the error text, in
// that order. After a cancel nothing is logged, since the failures it causes are expected.
void CWinInetStrategy::LogFailure(std::wstring_view format, const std::wstring& subject) const
{
    if (!Job().IsCancelled())
        Job().Log(format, subject, client_.ResponseInfoText(), client_.LastError(), client_.ErrorText());
}

} // namespace qel
