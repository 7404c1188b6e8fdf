#pragma once

#include "foundation/files/file.h"
#include "foundation/log/log.h"

namespace qel {

/// A log file in UTF-8, begun anew by each writer. Lines also go to standard error. Any thread may write.
class WinLogFile final : public BaseLogFile
{
public:
    /// How much of the log's beginning is kept in memory, for reports.
    static constexpr size_t kMaxCopyLength = 10239;

    /// ".log" is added to a path that doesn't end so. If the file can't be created, every write tries again.
    explicit WinLogFile(std::wstring path);

    void PutLine(std::wstring_view text) override;
    void PutText(std::wstring_view text) override;

    const std::wstring& GetPath() const { return path_; }
    std::wstring GetCopy() const;

private:
    bool EnsureOpen();
    void Append(std::wstring_view text, ByteView utf8);

    mutable Mutex mutex_;
    std::wstring path_;
    File file_;
    std::wstring copy_;
};

} // namespace qel
