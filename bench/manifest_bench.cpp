// The object-manifest pipeline, and the bare loop that it is held against. See manifest_bench.py.

#include "engine/facade/job_facades.h"
#include "engine/facade/job_objects.h"
#include "engine/manifest/rfm_manifest.h"
#include "foundation/base/thread.h"
#include "foundation/codec/sha1.h"
#include "foundation/files/file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"
#include "job_measure.h"

#include <wininet.h>
#include <zlib.h>

namespace qel::bench {
namespace {

using Internet = Unique<HINTERNET, [](HINTERNET handle) { InternetCloseHandle(handle); }>;

constexpr uint32_t kGameCode = 7;
constexpr Milliseconds kDiskStall = 3s;

/// A whole job, from fetching the manifest to saving the record.
bool RunJob(JobKind kind, const std::wstring& url, const std::wstring& release, const std::wstring& folder)
{
    RFMManifestPair pair{.current = {.header = {release}}};
    InstallParams params;
    params.game_code = kGameCode;
    params.install_type = InstallType::ObjectManifest;
    params.delete_target = false;
    params.install_folder = folder;
    params.download_locations = url;
    params.manifest_pair = &pair;

    pair.stored.Load(kGameCode, folder);
    pair.AdoptCurrentName();
    if (!pair.current.Download(url))
        return false;
    const JobLease job = TakeJob(kind);
    return job &&
           (kind == JobKind::Install ? CQELInstallObject::GetInstance().StartInstall(params)
                                     : CQELPatchObject::GetInstance().StartPatch(params)) &&
           pair.stored.Save(kGameCode, folder);
}

size_t Fetch(const Internet& connection, const std::wstring& path, Bytes& body)
{
    constexpr DWORD kFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;
    const Internet request(
        HttpOpenRequestW(connection.Get(), L"GET", path.c_str(), nullptr, nullptr, nullptr, kFlags, 0));
    if (!HttpSendRequestW(request.Get(), nullptr, 0, nullptr, 0))
        return 0;

    size_t size = 0;
    DWORD count = 0;
    while (InternetReadFile(request.Get(), &body[size], static_cast<DWORD>(body.size() - size), &count) && count != 0)
        size += count;
    return size;
}

/// A file is written beside its place and moved in once whole, as any install that can be cut off must do.
bool MoveIntoPlace(File& file, const std::wstring& path)
{
    return !file ||
           (file.Close() && MoveFileExW((path + kWholeSuffix).c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
}

/// `names` holds each file's own path, and then the server's paths of its objects.
bool InstallFloor(INTERNET_PORT port, std::span<const std::wstring_view> names)
{
    const Internet session(InternetOpenW(L"floor", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    const Internet connection(
        InternetConnectW(session.Get(), L"127.0.0.1", port, L"", L"", INTERNET_SERVICE_HTTP, 0, 0));

    Bytes packed(2 * kObjectSize);
    Bytes object(kObjectSize);
    File file;
    std::wstring path;
    for (const std::wstring_view name : names)
    {
        if (!name.starts_with(L'/'))
        {
            if (!MoveIntoPlace(file, path))
                return false;
            path = name;
            file = CreateFileForWrite(path + kWholeSuffix);
            continue;
        }

        uLongf size = kObjectSize;
        const auto packed_size = static_cast<uLong>(Fetch(connection, std::wstring(name), packed));
        if (uncompress(object.data(), &size, packed.data(), packed_size) != Z_OK)
            return false;

        const ByteView inflated(object.data(), size);
        if (name.find(Sha1Hex(inflated)) == std::wstring_view::npos || !file.Write(inflated))
            return false;
    }
    return MoveIntoPlace(file, path);
}

int Run(std::span<const std::wstring> arguments)
{
    const std::wstring& role = arguments[0];
    if (role == L"floor")
    {
        const std::wstring text = Utf8ToUtf16(ReadWholeFile(arguments[1], 16 * kMiB).value());
        const INTERNET_PORT port = ParseNumber<INTERNET_PORT>(arguments[2]).value();
        return Measure([&] { return InstallFloor(port, SplitNonEmpty(text, L"\n")); });
    }

    // To the pipeline, a file that it has to wait for is a disk that stands still.
    Thread holder;
    const auto hold_first_file = [&arguments] {
        const File held = File::Open(arguments[3] + L"\\first.bin", File::Mode::Create);
        Sleep(ToWaitTime(kDiskStall));
    };
    if (role == L"stalled-install" && !holder.Start(hold_first_file))
        return EXIT_FAILURE;

    const JobKind kind = role == L"patch" ? JobKind::Patch : JobKind::Install;
    return MeasureJob([&] { return RunJob(kind, arguments[1], arguments[2], arguments[3]); });
}

} // namespace
} // namespace qel::bench

int wmain(int count, wchar_t** arguments)
{
    if (count < 4)
        return EXIT_FAILURE;
    return qel::bench::Run(std::vector<std::wstring>(arguments + 1, arguments + count));
}
