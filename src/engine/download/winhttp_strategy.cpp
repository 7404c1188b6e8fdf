/*
 * Downloads a file through a WinHTTP client that is opened for that one call, either storing the
 * body as it comes or inflating it on the way. Both methods open the client, send a GET, check the
 * status and read blocks until an empty one marks the end. Nothing is resumed or retried here: the
 * first failed step ends the call.
 */
#include "engine/download/winhttp_strategy.h"

#include "engine/job/job_state.h"
#include "foundation/net/winhttp_client.h"
#include "foundation/text/display.h"

namespace qel {
namespace {

bool WinHTTPInitialize(CWinHTTPClient& client)
{
    if (client.Open(Job().Transfer()))
        return true;

    Job().Log(L"Error - DownloadUsingWinHTTP Fail - pWinHttpClient is NULL");
    return false;
}

// The status means something only after `Get` succeeded, so the order of the two tests matters. An
// error page counts as a failure here and its body is never read.
bool WinHTTPConnect(CWinHTTPClient& client, const Url& url)
{
    if (client.Get(url) && http_status::CarriesFile(client.QueryStatusCode()))
        return true;

    Job().Log(L"Error - DownloadUsingWinHTTP Fail - WinHTTPConnect Fail");
    return false;
}

/// Sets `write_error` when this machine, not the server, is why the transfer failed.
bool WinHTTPReadFile(CWinHTTPClient& client, File& file, const DownloadTarget& target, DownloadPosition& position,
                     DWORD& write_error)
{
    const auto cannot_write = [&] {
        write_error = GetLastError();
        return Job().Fail(ErrorResult::WriteFile, static_cast<int32_t>(write_error));
    };

    // The caller has set `position` back to 0, and the file has to match it before the first block
    // is appended.
    if (!file.Truncate(0))
        return cannot_write();
    // Stops a body that runs past the listed size from filling the disk. If 1000 bytes are listed
    // and 1200 have come, the loop ends with success, and the size check in the caller then
    // rejects the file.
    while (!target.IsExceededBy(position.bytes))
    {
        // A cancel and a failed read both give no block, whereas an empty block is the regular end
        // of the body.
        const std::optional<ByteView> block = Job().ShouldContinue() ? client.Read() : std::nullopt;
        if (!block)
            return false;
        if (block->empty())
            break;
        if (!position.Append(file, *block))
            return cannot_write();
    }
    return true;
}

/// The client's error or, where the server answered with one, the status.
DWORD FailureCode(const CWinHTTPClient& client)
{
    return client.LastError() != ERROR_SUCCESS ? client.LastError() : client.QueryStatusCode();
}

// Returns an empty optional so that a caller can log, fail and leave in one statement. A cancel
// isn't logged as an error.
std::nullopt_t FailStep(const wchar_t* step, const std::wstring& path, const CWinHTTPClient& client)
{
    if (!Job().IsCancelled())
        Job().Log(L"Error - %s Fail - %s - (%d:%s)", step, path, FailureCode(client), client.ErrorText());
    Job().Fail(ErrorResult::Download, FailureCode(client));
    return std::nullopt;
}

} // namespace

bool CWinHTTPStrategy::DownloadFile(File& file, const std::wstring& path, const DownloadTarget& target,
                                    DownloadPosition& position)
{
    Job().Log(L"Start DownloadUsingWinHTTP");
    CWinHTTPClient client;
    if (!WinHTTPInitialize(client))
        return false;

    // Gives up any resume position, since the request below asks for the whole file.
    position = {};
    DWORD write_error = ERROR_SUCCESS;
    const std::optional<Url> url = ParseUrl(LocationUrl(base_url_, path));
    if (url && WinHTTPConnect(client, *url) && WinHTTPReadFile(client, file, target, position, write_error))
        return true;

    // The server's status would stand here for a full disk.
    if (write_error != ERROR_SUCCESS)
        Job().Log(L"Error - DownloadUsingWinHTTP Fail (%d) - %s", write_error, GetSystemErrorText(write_error));
    else
        Job().Log(L"Error - DownloadUsingWinHTTP Fail (%d) - %s", FailureCode(client), client.ErrorText());
    return false;
}

std::optional<uint32_t> CWinHTTPStrategy::DownloadAndInflate(File& file, const std::wstring& path,
                                                             const FileListEntry& entry)
{
    Job().Log(L"Start DownloadUsingWinHTTP");
    const std::wstring address = LocationUrl(base_url_, path);
    const std::optional<Url> url = ParseUrl(address);
    if (!url)
    {
        Job().Log(L"CrackUrl failed : %s", address);
        Job().Fail(ErrorResult::BadAddress);
        return std::nullopt;
    }

    InflatingWriter writer;
    if (!writer.Start(file, entry))
    {
        Job().Fail(ErrorResult::OpenCompressed, writer.InflaterError());
        return std::nullopt;
    }

    CWinHTTPClient client;
    if (!WinHTTPInitialize(client))
        return FailStep(L"WinHTTPInitialize", path, client);
    if (!WinHTTPConnect(client, *url))
        return FailStep(L"WinHTTPConnect", path, client);

    std::optional<ByteView> block;
    do
    {
        block = Job().ShouldContinue() ? client.Read() : std::nullopt;
        if (!block)
        {
            // A time-out is logged under a step name of its own, to tell a silent server from a
            // broken read.
            const bool no_bytes_came = client.LastError() == CWinHTTPClient::kErrorTimeout;
            return FailStep(no_bytes_came ? L"WinHTTPCheckVaildBytes" : L"WinHTTPReadFile", path, client);
        }
    } while (!block->empty() && writer.InflateToFile(*block));

    // The loop ends either on an empty block, when the body is complete, or on a block that the
    // writer refused. Only the first may be finished into a checksum; the second reports the
    // writer's error.
    const std::optional<uint32_t> checksum = block->empty() ? writer.Finish() : std::nullopt;
    if (!checksum)
        Job().Fail(ErrorResult::Download, writer.WriteError());
    return checksum;
}

} // namespace qel
