#pragma once

#include "engine/manifest/rfm_manifest_diff.h"
#include "foundation/codec/compression.h"
#include "foundation/files/file.h"

namespace qel {

/// Inflates downloaded objects and checks them against their hashes, on the thread that fetched them. What fails is
/// logged, and becomes the job's error.
class RFMObjectInflater
{
public:
    /// The object's content, once it inflated whole within the object size to the expected hash. It lies in `room`,
    /// which grows to the object size, and stays there until `room` is next used.
    [[nodiscard]] std::optional<ByteView> Inflate(ByteView packed, const std::wstring& expected_hash, Bytes& room);

private:
    Inflater inflater_{DeflateFormat::Zlib, kObjectSize};
};

/// Turns checked objects into the game's files, one file at a time. A file is replaced only by verified content.
/// What fails is logged, and becomes the job's error.
class RFMFileWriter
{
public:
    enum class Written
    {
        InPlace,

        /// The delta didn't give the wanted file. The old one stays, and there is no error: whole objects can do it.
        DeltaRejected,

        Failed,
    };

    /// Opens the route's temporary file, and cuts it to the `kept_size` bytes that an earlier run left there.
    [[nodiscard]] bool Start(const RFMFileRoute& route, uint64_t kept_size);

    /// Appends the content of the object with `hash`.
    [[nodiscard]] bool Write(ByteView content, const std::wstring& hash);

    Written Finish(const RFMFileRoute& route);

private:
    bool CloseTemporaryFile(const RFMFileRoute& route);

    File file_;
};

/// Removes what writing the file at `path` may have left beside it.
void RemoveTemporaryFiles(const std::wstring& path);

} // namespace qel
