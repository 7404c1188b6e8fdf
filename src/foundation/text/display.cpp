#include "foundation/text/display.h"

#include "foundation/base/win32.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"

#include <shlwapi.h>

namespace qel {
namespace {

constexpr size_t kMaxErrorTextLength = 255;
constexpr size_t kMaxShortTextBytes = 32;
constexpr std::string_view kEllipsis = "...";
constexpr uint8_t kFirstLeadByte = 0x80;

} // namespace

std::wstring FormatByteSize(uint64_t size)
{
    if (size < kKiB)
        return Format(L"%dByte", size);
    if (size < kMiB)
        return Format(L"%dKB", size / kKiB);

    const uint64_t megabytes = size / kMiB;
    if (megabytes < kKiB)
        return Format(L"%dMB", megabytes);
    return Format(L"%.2fGB", static_cast<float>(megabytes) / kKiB);
}

std::wstring FormatFolderStamp(const SYSTEMTIME& time)
{
    return Format(L"%04u%02u%02u%02u%02u", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute);
}

SYSTEMTIME LocalTimeNow()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now;
}

std::wstring GetSystemErrorText(uint32_t error)
{
    wchar_t text[kMaxErrorTextLength + 1];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        text, ARRAYSIZE(text), nullptr);
    return length > 0 ? std::wstring(text, length) : L"Unknown error";
}

std::wstring ShortenAnsiText(std::wstring_view text)
{
    std::string ansi = WideToAnsi(text);
    if (ansi.size() > kMaxShortTextBytes)
    {
        size_t kept = 0;
        while (kept < kMaxShortTextBytes - kEllipsis.size())
            kept += static_cast<uint8_t>(ansi[kept]) < kFirstLeadByte ? 1 : 2;
        ansi.replace(kept, ansi.npos, kEllipsis);
    }
    return AnsiToWide(ansi);
}

std::wstring CompactPath(const std::wstring& path, size_t length)
{
    wchar_t compacted[MAX_PATH] = {};
    const bool done = PathCompactPathExW(compacted, path.c_str(), static_cast<UINT>(length + 1), 0);
    return done ? compacted : path.substr(0, length);
}

} // namespace qel
