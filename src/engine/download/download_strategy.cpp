#include "engine/download/download_strategy.h"

#include "engine/job/job_state.h"
#include "foundation/net/url.h"
#include "foundation/text/display.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"

namespace qel {

bool DownloadPosition::Append(File& file, ByteView received)
{
    if (!file.Write(received))
        return false;

    checksum = Adler32(received, checksum);
    bytes += received.size();
    Job().AddDoneBytes(received.size());
    return true;
}

bool InflatingWriter::Start(File& file, const FileListEntry& entry)
{
    inflater_.Reset(entry.size);
    file_ = &file;
    entry_ = &entry;
    received_ = 0;
    checksum_ = kChecksumSeed;
    write_error_ = ERROR_SUCCESS;
    if (inflater_.Status() != InflateStatus::Unready)
        return true;

    Job().Log(L"inflateInit2 failed : %d", inflater_.ZlibError());
    return false;
}

bool InflatingWriter::InflateToFile(ByteView received)
{
    received_ += received.size();
    if (DownloadTarget{entry_->packed_size}.IsExceededBy(received_))
    {
        LogSizeMismatch();
        return false;
    }

    if (inflater_.Feed(received, [this](ByteView content) { return Write(content); }))
    {
        Job().AddDoneBytes(received.size());
        return true;
    }

    if (inflater_.Status() == InflateStatus::TooLarge)
        LogSizeMismatch();
    else if (inflater_.Status() == InflateStatus::Corrupt)
        Job().Log(L"inflate failed : %d", inflater_.ZlibError());
    return false;
}

std::optional<uint32_t> InflatingWriter::Finish() const
{
    if (Written() == entry_->size)
        return checksum_;

    LogSizeMismatch();
    return std::nullopt;
}

bool InflatingWriter::Write(ByteView content)
{
    // One received block can inflate to a thousand times its size.
    if (!Job().ShouldContinue())
        return false;

    if (!file_->Write(content))
    {
        write_error_ = GetLastError();
        Job().Log(L"Cannot Write file : %d, %s", write_error_, GetSystemErrorText(write_error_));
        return false;
    }

    checksum_ = Adler32(content, checksum_);
    return true;
}

void InflatingWriter::LogSizeMismatch() const
{
    Job().Log(L"Stream doesn't have the listed size (%s) : nfo(%I64u, packed %I64u)", entry_->path, entry_->size,
              entry_->packed_size);
}

std::wstring UrlEscape(std::wstring_view name)
{
    // Slashes first: the second byte of an ANSI character can look like a backslash.
    return PercentEncode(WideToAnsi(ToForwardSlashes(name)), "/._");
}

} // namespace qel
