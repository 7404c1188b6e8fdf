// The patch engine, and the bare loops that it is held against. See patch_bench.py.

#include "engine/facade/job_facades.h"
#include "engine/job/job_state.h"
#include "engine/lists/patch_file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"
#include "job_measure.h"

#include <wininet.h>
#include <zlib.h>

#include <algorithm>

namespace qel::bench {
namespace {

using Names = std::vector<std::wstring>;
using Internet = Unique<HINTERNET, [](HINTERNET handle) { InternetCloseHandle(handle); }>;

constexpr DWORD kBlockSize = 256 * kKiB;
constexpr int kGzipWindowBits = 31;
constexpr FILETIME kAnyTime{0, 30973889};

Bytes input(kBlockSize);
Bytes output(kBlockSize);

/// Keeps the floors' checksums from being optimised away.
volatile uLong checksum = 0;

Names ReadNames(const std::wstring& path)
{
    const std::wstring text = Utf8ToUtf16(ReadWholeFile(path, kMaxFileListSize).value());
    const std::vector<std::wstring_view> lines = SplitNonEmpty(text, L"\n");
    return {lines.begin(), lines.end()};
}

UniqueHandle Open(const std::wstring& path, DWORD access, DWORD disposition)
{
    return UniqueHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr));
}

bool SumAndWrite(HANDLE file, const Bytes& block, DWORD size)
{
    checksum = adler32(checksum, block.data(), size);
    DWORD written = 0;
    return !file || WriteFile(file, block.data(), size, &written, nullptr);
}

/// Reads and sums a file, and copies it to `copy` unless that is null.
bool SumFile(const std::wstring& path, HANDLE copy = nullptr)
{
    const UniqueHandle file = Open(path, GENERIC_READ, OPEN_EXISTING);
    DWORD size = 0;
    while (ReadFile(file.Get(), input.data(), kBlockSize, &size, nullptr) && SumAndWrite(copy, input, size))
    {
        if (size < kBlockSize)
            return true;
    }
    return false;
}

Internet Request(const Internet& connection, const wchar_t* method, const std::wstring& path)
{
    constexpr DWORD kFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;
    Internet request(HttpOpenRequestW(connection.Get(), method, path.c_str(), nullptr, nullptr, nullptr, kFlags, 0));
    return HttpSendRequestW(request.Get(), nullptr, 0, nullptr, 0) ? std::move(request) : Internet();
}

bool InflateBody(const Internet& request, z_stream& stream, const std::wstring& path)
{
    UniqueHandle file = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
    if (!file && CreateDirectoryW(path.substr(0, path.rfind(L'\\')).c_str(), nullptr))
        file = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
    inflateReset(&stream);

    int result = Z_OK;
    DWORD size = 0;
    while (file && InternetReadFile(request.Get(), input.data(), kBlockSize, &size) && size != 0)
    {
        stream.next_in = input.data();
        stream.avail_in = size;
        do
        {
            stream.next_out = output.data();
            stream.avail_out = kBlockSize;
            result = inflate(&stream, Z_SYNC_FLUSH);
            SumAndWrite(file.Get(), output, kBlockSize - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    return result == Z_STREAM_END && SetFileTime(file.Get(), &kAnyTime, &kAnyTime, &kAnyTime);
}

/// `names` holds each file's path on the server, and then its own.
bool DownloadFloor(INTERNET_PORT port, const Names& names)
{
    const Internet session(InternetOpenW(L"floor", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    const Internet connection(
        InternetConnectW(session.Get(), L"127.0.0.1", port, L"", L"", INTERNET_SERVICE_HTTP, 0, 0));

    z_stream stream{};
    bool good = inflateInit2(&stream, kGzipWindowBits) == Z_OK;
    for (size_t i = 0; good && i < names.size(); i += 2)
    {
        good = static_cast<bool>(Request(connection, L"HEAD", names[i]));
        good = good && InflateBody(Request(connection, L"GET", names[i]), stream, names[i + 1]);
    }
    inflateEnd(&stream);
    return good;
}

bool AskSizeAndTime(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA facts;
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &facts);
}

int Run(const std::wstring& role, std::span<const std::wstring> arguments)
{
    if (role == L"patch")
        return MeasureJob([&] {
            const JobLease job = TakeJob(JobKind::Patch);
            return job && PatchFolderFromUrl(arguments[0], arguments[1]);
        });

    if (role == L"delta")
    {
        const FileListEntry entry{.checksum = ParseNumber<uint32_t>(arguments[2]).value(),
                                  .size = ParseNumber<uint64_t>(arguments[3]).value(),
                                  .time = kAnyTime};
        Job().Start();
        return MeasureJob([&] { return ApplyDeltaFile(arguments[0], arguments[1], entry) == ApplyResult::Applied; });
    }

    if (role == L"copy-floor")
        return Measure([&] { return SumFile(arguments[0], Open(arguments[1], GENERIC_WRITE, CREATE_ALWAYS).Get()); });

    const Names names = ReadNames(arguments[0]);
    if (role == L"download-floor")
        return Measure([&] { return DownloadFloor(ParseNumber<INTERNET_PORT>(arguments[1]).value(), names); });
    if (role == L"ask-floor")
        return Measure([&] { return std::ranges::all_of(names, AskSizeAndTime); });
    if (role == L"sum-floor")
        return Measure([&] { return std::ranges::all_of(names, [](const auto& name) { return SumFile(name); }); });
    return EXIT_FAILURE;
}

} // namespace
} // namespace qel::bench

int wmain(int count, wchar_t** arguments)
{
    if (count < 3)
        return EXIT_FAILURE;
    return qel::bench::Run(arguments[1], std::vector<std::wstring>(arguments + 2, arguments + count));
}
