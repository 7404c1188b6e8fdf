#include "foundation/files/file.h"

#include "foundation/base/last_error.h"
#include "foundation/files/file_system.h"
#include "foundation/security/security.h"

#include <algorithm>

namespace qel {
namespace {

// Network redirectors refuse much larger transfers.
constexpr size_t kMaxTransferSize = 16 * kMiB;

struct OpenArguments
{
    DWORD access = GENERIC_READ | GENERIC_WRITE;
    DWORD sharing = FILE_SHARE_READ;
    DWORD disposition = OPEN_EXISTING;
};

OpenArguments ArgumentsFor(File::Mode mode)
{
    switch (mode)
    {
    case File::Mode::Read:
        return {.access = GENERIC_READ};
    case File::Mode::ReadShared:
        return {.access = GENERIC_READ, .sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE};
    case File::Mode::OpenOrCreate:
        return {.disposition = OPEN_ALWAYS};
    case File::Mode::Create:
        return {.disposition = CREATE_ALWAYS};
    case File::Mode::CreateNew:
        return {.disposition = CREATE_NEW};
    case File::Mode::Update:
        break;
    }
    return {};
}

File OpenWith(const std::wstring& path, const OpenArguments& arguments, SECURITY_ATTRIBUTES* security)
{
    // A descriptor only matters to a new file, and passing one isn't free.
    if (arguments.disposition == OPEN_EXISTING)
        security = nullptr;
    return File(UniqueHandle(CreateFileW(path.c_str(), arguments.access, arguments.sharing, security,
                                         arguments.disposition, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

OVERLAPPED At(uint64_t offset)
{
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

/// Reads from `offset`, or else from the file's position, until the buffer is full or the file ends.
std::optional<size_t> ReadFrom(HANDLE file, std::optional<uint64_t> offset, std::span<uint8_t> buffer)
{
    size_t total = 0;
    for (;;)
    {
        const auto wanted = static_cast<DWORD>(std::min(buffer.size() - total, kMaxTransferSize));
        OVERLAPPED position = At(offset.value_or(0) + total);
        DWORD read = 0;
        if (!ReadFile(file, buffer.data() + total, wanted, &read, offset ? &position : nullptr) &&
            GetLastError() != ERROR_HANDLE_EOF)
            return std::nullopt;

        total += read;
        if (read < wanted || total == buffer.size())
            return total;
    }
}

bool FillFrom(HANDLE file, std::optional<uint64_t> offset, std::span<uint8_t> buffer)
{
    const std::optional<size_t> read = ReadFrom(file, offset, buffer);
    return read && (*read == buffer.size() || FailWith(ERROR_HANDLE_EOF));
}

bool WriteTo(HANDLE file, std::optional<uint64_t> offset, ByteView bytes)
{
    if (!file)
        return FailWith(ERROR_INVALID_HANDLE);

    for (size_t total = 0; total < bytes.size();)
    {
        const auto wanted = static_cast<DWORD>(std::min(bytes.size() - total, kMaxTransferSize));
        OVERLAPPED position = At(offset.value_or(0) + total);
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + total, wanted, &written, offset ? &position : nullptr))
            return false;
        if (written == 0)
            return FailWith(ERROR_DISK_FULL);
        total += written;
    }
    return true;
}

} // namespace

File File::Open(const std::wstring& path, Mode mode)
{
    return Open(path, mode, CFileSecurity::GetInstance().Attributes());
}

File File::Open(const std::wstring& path, Mode mode, SECURITY_ATTRIBUTES* security)
{
    return OpenWith(path, ArgumentsFor(mode), security);
}

File File::Reopen() const
{
    return File(UniqueHandle(ReOpenFile(Handle(), GENERIC_READ, FILE_SHARE_READ, 0)));
}

std::optional<size_t> File::Read(std::span<uint8_t> buffer)
{
    return ReadFrom(Handle(), std::nullopt, buffer);
}

bool File::ReadExactly(std::span<uint8_t> buffer)
{
    return FillFrom(Handle(), std::nullopt, buffer);
}

bool File::Write(ByteView bytes)
{
    return WriteTo(Handle(), std::nullopt, bytes);
}

bool File::ReadAt(uint64_t offset, std::span<uint8_t> buffer)
{
    // Windows gives special meanings to some offsets with the top bit set.
    return offset <= INT64_MAX ? FillFrom(Handle(), offset, buffer) : FailWith(ERROR_NEGATIVE_SEEK);
}

bool File::WriteAt(uint64_t offset, ByteView bytes)
{
    return offset <= INT64_MAX ? WriteTo(Handle(), offset, bytes) : FailWith(ERROR_NEGATIVE_SEEK);
}

bool File::Seek(uint64_t offset)
{
    return SetFilePointerEx(Handle(), {.QuadPart = static_cast<LONGLONG>(offset)}, nullptr, FILE_BEGIN);
}

std::optional<uint64_t> File::Position() const
{
    LARGE_INTEGER position;
    if (!SetFilePointerEx(Handle(), {}, &position, FILE_CURRENT))
        return std::nullopt;
    return position.QuadPart;
}

std::optional<uint64_t> File::Size() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(Handle(), &size))
        return std::nullopt;
    return size.QuadPart;
}

bool File::Truncate(uint64_t size)
{
    return Seek(size) && SetEndOfFile(Handle());
}

std::optional<FILETIME> File::LastWriteTime() const
{
    FILETIME time;
    if (!GetFileTime(Handle(), nullptr, nullptr, &time))
        return std::nullopt;
    return time;
}

bool File::SetLastWriteTime(const FILETIME& time)
{
    return SetFileTime(Handle(), nullptr, nullptr, &time);
}

bool File::SetTimes(const FILETIME& created, const FILETIME& accessed, const FILETIME& written)
{
    return SetFileTime(Handle(), &created, &accessed, &written);
}

bool File::Flush()
{
    return FlushFileBuffers(Handle());
}

bool File::Close()
{
    return handle_ ? CloseHandle(handle_.Release()) : FailWith(ERROR_INVALID_HANDLE);
}

File CreateFileSecure(const std::wstring& path, DWORD access, DWORD disposition)
{
    return OpenWith(path, {.access = access, .disposition = disposition}, CFileSecurity::GetInstance().Attributes());
}

File CreateFileForWrite(const std::wstring& path)
{
    // Most files of an install go into a folder that is already there, so try before looking.
    File file = File::Open(path, File::Mode::Create);
    if (!file && GetLastError() == ERROR_PATH_NOT_FOUND && CreateParentFoldersSecure(path))
        file = File::Open(path, File::Mode::Create);
    return file;
}

std::optional<Bytes> ReadWholeFile(const std::wstring& path, size_t max_size)
{
    File file = File::Open(path, File::Mode::Read);
    const std::optional<uint64_t> size = file ? file.Size() : std::nullopt;
    if (!size)
        return std::nullopt;
    if (*size > max_size)
    {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return std::nullopt;
    }

    Bytes bytes(static_cast<size_t>(*size));
    if (!bytes.empty() && !file.ReadExactly(bytes))
        return std::nullopt;
    return bytes;
}

Result<> WriteWholeFile(const std::wstring& path, ByteView bytes)
{
    File file = CreateFileForWrite(path);
    if (!file)
        return Failure::FromLastError(L"CreateFile");
    if (!file.Write(bytes) || !file.Close())
        return Failure::FromLastError(L"WriteFile");
    return {};
}

} // namespace qel
