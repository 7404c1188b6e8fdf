#include "foundation/net/download.h"

#include "foundation/codec/compression.h"
#include "foundation/files/file_system.h"
#include "foundation/files/safe_replace.h"
#include "foundation/net/http_client.h"
#include "foundation/net/winhttp_client.h"
#include "foundation/text/format.h"

namespace qel {
namespace {

/// A failure whose text takes a path and an error, by default the thread's last one.
Failure FileFailure(std::wstring_view format, const std::wstring& path, DWORD error = GetLastError())
{
    return {Format(format, path, error), error};
}

/// The transfer of one address into the staged copy of a file. Failures name the file itself.
struct Transfer
{
    std::wstring_view address;
    const std::wstring& path;
    StagedFile& staged;
    const TransferOptions& options;
};

/// An earlier try may have left a part.
Result<> StartAfresh(StagedFile& staged)
{
    if (!staged.Content())
        return staged.Create();
    if (!staged.Content().Truncate(0))
        return Failure::FromLastError(L"SetEndOfFile");
    return {};
}

Result<> SaveBody(HttpClientBase& client, const Transfer& transfer)
{
    if (!http_status::CarriesFile(client.QueryStatusCode()))
        return Failure{Format(L"Invalid HttpStatus - %s:%d", transfer.address, client.QueryStatusCode())};

    if (Result<> started = StartAfresh(transfer.staged); !started)
        return FileFailure(L"CreateFile Fail - %s(%d)", transfer.path, started.Why().detail);

    File& file = transfer.staged.Content();

    while (const std::optional<ByteView> block = client.Read())
    {
        if (block->empty())
            return {};
        if (!file.Write(*block))
            return FileFailure(L"WriteFile Fail - %s(%d)", transfer.path);
    }
    return Failure{Format(L"RemoteFile Read Fail - %s%s", transfer.address, client.ErrorText()), client.LastError()};
}

Result<> DownloadFileWinINet(const Url& url, const Transfer& transfer)
{
    CHTTPClient client;
    if (!client.Open(transfer.options))
        return Failure{Format(L"Httpclient Init Fail - %s", transfer.address), client.LastError()};
    if (!client.Connect(url))
        return Failure{Format(L"Httpclient Connect Fail - %s", transfer.address), client.LastError()};
    if (!client.Get(url.PathAndQuery()))
        return Failure{Format(L"Httpclient OpenFile Fail - %s", transfer.address), client.LastError()};
    return SaveBody(client, transfer);
}

/// The fallback. It runs on WinHTTP; its name and its error text are the ones that support knows from the logs.
Result<> DownloadFileAtlHttp(const Url& url, const Transfer& transfer)
{
    CWinHTTPClient client;
    if (!client.Open(transfer.options) || !client.Get(url))
        return Failure{Format(L"AtlHttp Navigate Fail - %s", transfer.address), client.LastError()};
    return SaveBody(client, transfer);
}

/// Leaves the staged file open.
Result<> DownloadByEitherStack(const Transfer& transfer)
{
    if (!CreateParentFolders(transfer.path))
        return Failure::FromLastError(Format(L"Cannot Make Path(%s)", transfer.path));

    const std::optional<Url> url = ParseUrl(transfer.address);
    if (!url)
        return Failure{Format(L"Invalid URL - %s", transfer.address)};

    Result<> result = DownloadFileWinINet(*url, transfer);
    return result || transfer.options.IsCancelled() ? result : DownloadFileAtlHttp(*url, transfer);
}

Result<> DownloadAndUnpack(const Transfer& transfer)
{
    StagedFile packed(transfer.path);
    if (Result<> result = DownloadByEitherStack({transfer.address, transfer.path, packed, transfer.options}); !result)
        return result;
    if (!packed.Content().Seek(0))
        return Failure{Format(L"gzopen : %s", packed.Path())};
    if (Result<> created = transfer.staged.Create(); !created)
        return FileFailure(L"CreateFile : %s(%d)", transfer.path, created.Why().detail);

    GzipReader reader([&](std::span<uint8_t> buffer) { return packed.Content().Read(buffer); });
    Bytes block(kFileBlockSize);
    while (const std::optional<size_t> size = transfer.options.IsCancelled() ? std::nullopt : reader.Read(block))
    {
        if (*size == 0)
            return {};
        if (!transfer.staged.Content().Write(ByteView(block).first(*size)))
            return FileFailure(L"WriteFile : %s(%d)", transfer.path);
    }
    return Failure{Format(L"gzread : %s", transfer.address)};
}

Result<> CheckAndCommit(const Transfer& transfer, const DownloadCheck& check)
{
    StagedFile& staged = transfer.staged;
    if (!staged.Content().Flush() || !staged.Content().Close())
        return FileFailure(L"WriteFile : %s(%d)", transfer.path);
    if (check && !check(staged.Path()))
        return Failure{Format(L"Verification Fail - %s", transfer.address)};
    if (Result<> committed = staged.Commit(); !committed)
        return FileFailure(L"MoveFile : %s(%d)", staged.Path(), committed.Why().detail);
    return {};
}

} // namespace

Result<> DownloadFile(std::wstring_view url, const std::wstring& path, const TransferOptions& options)
{
    return DownloadAndReplaceFile(url, path, Packing::Plain, {}, options);
}

Packing PackingOf(std::wstring_view url)
{
    return url.find(L".gz") == std::wstring_view::npos ? Packing::Plain : Packing::Gzip;
}

Result<> DownloadAndReplaceFile(std::wstring_view url, const std::wstring& target, Packing packing,
                                const DownloadCheck& check, const TransferOptions& options)
{
    StagedFile staged(target);
    const Transfer transfer{url, target, staged, options};
    const Result<> result = packing == Packing::Gzip ? DownloadAndUnpack(transfer) : DownloadByEitherStack(transfer);
    return result ? CheckAndCommit(transfer, check) : result;
}

} // namespace qel
