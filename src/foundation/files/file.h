#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/result.h"
#include "foundation/base/unique.h"

#include <optional>
#include <string>

namespace qel {

/// Reads and writes of this size keep a disk busy without pushing the data out of the processor's cache.
constexpr size_t kFileBlockSize = 256 * kKiB;

/// An open file. It has no buffer, each call being one system call, so move data in large blocks.
/// Whatever fails leaves its reason in the thread's last error; on an empty `File` everything fails.
class File
{
public:
    enum class Mode
    {
        Read,         ///< An existing file, which others may read meanwhile.
        ReadShared,   ///< An existing file, which others may also write or delete meanwhile.
        Update,       ///< An existing file, to read and write.
        OpenOrCreate, ///< To read and write from its start; what it holds is kept.
        Create,       ///< To read and write; what it held is gone.
        CreateNew,    ///< To read and write, only where nothing of its name is there yet.
    };

    /// Empty on failure. Others may read the file meanwhile, and a new one gets `CFileSecurity`'s access list.
    static File Open(const std::wstring& path, Mode mode);

    /// The same with other security attributes for a new file; null for the folder's own.
    static File Open(const std::wstring& path, Mode mode, SECURITY_ATTRIBUTES* security);

    File() = default;
    explicit File(UniqueHandle handle) : handle_(std::move(handle)) {}

    explicit operator bool() const { return static_cast<bool>(handle_); }
    HANDLE Handle() const { return handle_.Get(); }

    /// The same file for reading, with a position of its own, so that another thread can read it meanwhile.
    File Reopen() const;

    /// How many bytes were read: fewer than asked only at the end of the file.
    [[nodiscard]] std::optional<size_t> Read(std::span<uint8_t> buffer);

    /// Fills the whole buffer, or fails (with `ERROR_HANDLE_EOF` when the file is too short).
    [[nodiscard]] bool ReadExactly(std::span<uint8_t> buffer);

    /// Writes all the bytes, or fails.
    [[nodiscard]] bool Write(ByteView bytes);

    /// `Seek` and `ReadExactly` or `Write` in one system call; the position ends up behind the bytes.
    [[nodiscard]] bool ReadAt(uint64_t offset, std::span<uint8_t> buffer);
    [[nodiscard]] bool WriteAt(uint64_t offset, ByteView bytes);

    [[nodiscard]] bool Seek(uint64_t offset);
    std::optional<uint64_t> Position() const;
    std::optional<uint64_t> Size() const;

    /// Cuts or extends the file to `size`, and moves the position there.
    [[nodiscard]] bool Truncate(uint64_t size);

    /// Times are UTC.
    std::optional<FILETIME> LastWriteTime() const;
    bool SetLastWriteTime(const FILETIME& time);
    bool SetTimes(const FILETIME& created, const FILETIME& accessed, const FILETIME& written);

    /// Waits until what was written is on the disk. Slow: for state that must outlive a power cut.
    [[nodiscard]] bool Flush();

    /// False when closing brings a delayed write error to light: ask before trusting what was written.
    bool Close();

private:
    UniqueHandle handle_;
};

/// `CreateFileW` for the cases that `File::Mode` lacks: shared for reading, with `CFileSecurity`'s access list.
File CreateFileSecure(const std::wstring& path, DWORD access, DWORD disposition);

/// Creates or empties a file, and makes the folders above it when they turn out to be missing.
File CreateFileForWrite(const std::wstring& path);

/// All of a file. Empty when it can't be read, or is larger than `max_size` (`ERROR_FILE_TOO_LARGE`).
std::optional<Bytes> ReadWholeFile(const std::wstring& path, size_t max_size);

/// `CreateFileForWrite`, write and close. A file that must never be seen half-written needs `SafeReplaceFile`.
Result<> WriteWholeFile(const std::wstring& path, ByteView bytes);

} // namespace qel
