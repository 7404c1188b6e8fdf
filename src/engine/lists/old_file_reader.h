#pragma once

#include "foundation/base/bytes.h"
#include "foundation/files/file.h"

#include <memory>
#include <vector>

namespace qel {

/// A run of a delta's copy that lands in one batch of its output: `length` bytes of the old file from `offset`, for
/// the batch's bytes from `place` on.
struct CopyPiece
{
    uint64_t offset;
    size_t place;
    size_t length;
};

/// Reads the old file for a batch of copies in the file's own order. A delta may copy from anywhere and every read
/// is a system call, so pieces that lie close together are read as one span, and the spans are shared out among
/// several handles of the file, read on threads of their own and the caller's.
class OldFileReader
{
public:
    explicit OldFileReader(File& file);
    ~OldFileReader();

    uint64_t Size() const { return file_size_; }

    /// Fills each piece's place in `batch`. Gives the first place that couldn't be read, or the batch's size.
    size_t Fill(std::vector<CopyPiece>& pieces, std::span<uint8_t> batch);

private:
    struct Span;
    class Reader;
    class Helper;

    static std::vector<Span> GatherSpans(std::span<const CopyPiece> pieces);
    static std::vector<std::span<const Span>> ShareOut(std::span<const Span> spans, size_t count);
    void StartHelpers(size_t wanted);

    File& file_;
    uint64_t file_size_;
    std::unique_ptr<Reader> own_;
    std::vector<std::unique_ptr<Helper>> helpers_;
};

} // namespace qel
