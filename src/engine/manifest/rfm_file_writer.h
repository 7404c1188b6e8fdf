#pragma once

#include "engine/manifest/rfm_manifest_diff.h"
#include "foundation/codec/compression.h"
#include "foundation/files/file.h"

namespace qel {

/// Turns downloaded objects into the game's files, one file at a time. A file is replaced only by verified content.
/// What fails is logged, and becomes the job's error.
class RFMFileWriter
{
public:
    enum class Outcome
    {
        InPlace,

        /// The delta didn't give the wanted file. The old one stays, and there is no error: whole objects can do it.
        DeltaRejected,

        Failed,
    };

    /// Opens the route's temporary file, and cuts it to the `kept_size` bytes that an earlier run left there.
    [[nodiscard]] bool Start(const RFMFileRoute& route, uint64_t kept_size);

    /// Inflates, verifies and appends one object. Answers with its size.
    [[nodiscard]] std::optional<size_t> InflateObject(ByteView packed, const std::wstring& expected_hash);

    Outcome Finish(const RFMFileRoute& route);

private:
    bool CloseTemporaryFile(const RFMFileRoute& route);

    File file_;
    Inflater inflater_{DeflateFormat::Zlib, kObjectSize};
    Bytes object_ = Bytes(kObjectSize);
};

/// Removes what writing the file at `path` may have left beside it.
void RemoveTemporaryFiles(const std::wstring& path);

} // namespace qel
