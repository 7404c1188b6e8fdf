#pragma once

#include "engine/lists/file_list.h"
#include "foundation/codec/checksum.h"
#include "foundation/codec/compression.h"
#include "foundation/files/file.h"

namespace qel {

/// What a plain download should come to.
struct DownloadTarget
{
    /// A server that keeps sending is not followed beyond this.
    bool IsExceededBy(uint64_t bytes) const { return size != kAnySize && bytes > size; }

    uint64_t size = 0;
    uint32_t checksum = 0;
};

/// How far a file has come: the bytes in it, and their Adler-32.
struct DownloadPosition
{
    /// Writes received bytes to `file`, and counts them here and as the job's done bytes.
    [[nodiscard]] bool Append(File& file, ByteView received);

    uint64_t bytes = 0;
    uint32_t checksum = kChecksumSeed;
};

/// Inflates one whole-file patch after another into their files, while they arrive. Neither what is received nor what
/// is written may outgrow the sizes that the list gives.
class InflatingWriter
{
public:
    /// `file` and `entry` must last until the next `Start`. False, and logged, when the inflater can't be had.
    [[nodiscard]] bool Start(File& file, const FileListEntry& entry);

    /// Counts `received` as the job's done bytes. A failure is logged.
    [[nodiscard]] bool InflateToFile(ByteView received);

    /// The Adler-32 of the content. Empty, and logged, unless it has the listed size.
    std::optional<uint32_t> Finish() const;

    uint64_t Received() const { return received_; }
    uint64_t Written() const { return inflater_.TotalOut(); }

    /// Why the file couldn't be written; 0 when that wasn't the trouble.
    DWORD WriteError() const { return write_error_; }

    /// zlib's code when `Start` failed.
    int InflaterError() const { return inflater_.ZlibError(); }

private:
    bool Write(ByteView content);
    void LogSizeMismatch() const;

    Inflater inflater_{DeflateFormat::Gzip, 0};
    File* file_ = nullptr;
    const FileListEntry* entry_ = nullptr;
    uint64_t received_ = 0;
    uint32_t checksum_ = kChecksumSeed;
    DWORD write_error_ = ERROR_SUCCESS;
};

/// Moves one file from the server into an open file, from the file's position on, and sums it on the way so that it
/// needn't be read back. `path` is escaped, and relative to the base address. A failure leaves what was written.
class CHTTPDownloadStrategy
{
public:
    virtual ~CHTTPDownloadStrategy() = default;

    virtual bool DownloadFile(File& file, const std::wstring& path, const DownloadTarget& target,
                              DownloadPosition& position) = 0;

    /// Inflates the whole-file patch of `entry`, and gives the Adler-32 of what was written.
    virtual std::optional<uint32_t> DownloadAndInflate(File& file, const std::wstring& path,
                                                       const FileListEntry& entry) = 0;
};

/// A relative file name as a path on the download servers, which know their files by ANSI names.
std::wstring UrlEscape(std::wstring_view name);

} // namespace qel
