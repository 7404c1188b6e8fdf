#pragma once

#include "foundation/files/file.h"

namespace qel {

/// The next content of a file, written beside it. Until `Commit` the target stays as it is, and without one the
/// staged file is removed again.
///
///     StagedFile staged(target);
///     return Download(url, staged.Path()) && IsGenuine(staged.Path()) && staged.Commit();
class StagedFile
{
public:
    /// Only chooses a name, unique among all processes and threads.
    explicit StagedFile(std::wstring target);
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    /// For code that writes or verifies the staged file by name.
    const std::wstring& Path() const { return path_; }

    /// Creates the staged file and missing folders above it, with `CFileSecurity`'s access list or the one given.
    Result<> Create();
    Result<> Create(SECURITY_ATTRIBUTES* security);

    /// The file that `Create` opened. Close it before anything opens `Path`.
    File& Content() { return file_; }

    /// Flushes and closes the content if it is still open, then puts it in the target's place with one move, also over
    /// a read-only target. Waits up to six seconds for a target that another process holds.
    Result<> Commit();

private:
    std::wstring target_;
    std::wstring path_;
    File file_;
    bool committed_ = false;
};

/// Makes `bytes` the content of a file, all at once or not at all. Missing folders above it are made.
Result<> SafeReplaceFile(const std::wstring& path, ByteView bytes);

/// The same with other security attributes than `CFileSecurity`'s.
Result<> SafeReplaceFile(const std::wstring& path, ByteView bytes, SECURITY_ATTRIBUTES* security);

} // namespace qel
