#include "foundation/log/win_log_file.h"

#include "foundation/security/security.h"
#include "foundation/text/encoding.h"

#include <tuple>

namespace qel {
namespace {

constexpr std::wstring_view kExtension = L".log";

/// The UTF-8 bytes as they are: a C stream would turn what the ANSI code page lacks into "?".
void WriteToStandardError(ByteView bytes)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace

WinLogFile::WinLogFile(std::wstring path) : path_(std::move(path))
{
    if (!path_.ends_with(kExtension))
        path_ += kExtension;
    EnsureOpen();
}

void WinLogFile::PutLine(std::wstring_view text)
{
    const std::scoped_lock lock(mutex_);
    if (!EnsureOpen())
        return;

    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::wstring line =
        Format(L"[%02d/%02d %02d:%02d:%02d] %s\r\n", now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, text);
    const Bytes utf8 = Utf16ToUtf8(line);
    Append(line, utf8);
    WriteToStandardError(utf8);
}

void WinLogFile::PutText(std::wstring_view text)
{
    const std::scoped_lock lock(mutex_);
    if (EnsureOpen())
        Append(text, Utf16ToUtf8(text));
}

std::wstring WinLogFile::GetCopy() const
{
    const std::scoped_lock lock(mutex_);
    return copy_;
}

bool WinLogFile::EnsureOpen()
{
    if (file_)
        return true;

    file_ = File::Open(path_, File::Mode::Create, CDefaultSecurity::GetInstance().ForFiles());
    if (!file_)
        return false;

    Append({}, AsBytes(kUtf8ByteOrderMark));
    return true;
}

void WinLogFile::Append(std::wstring_view text, ByteView utf8)
{
    // A full disk must not stop the run, and the copy in memory may still get to tell about it.
    std::ignore = file_.Write(utf8);
    copy_ += text.substr(0, kMaxCopyLength - copy_.size());
}

} // namespace qel
