#include "foundation/serial/stream_file.h"

#include "foundation/base/byte_reader.h"
#include "foundation/base/last_error.h"
#include "foundation/codec/checksum.h"
#include "foundation/files/safe_replace.h"
#include "foundation/security/security.h"

namespace qel {
namespace {

constexpr std::string_view kMagic = "ssi3";

/// No envelope's length field can describe more.
constexpr size_t kMaxFileSize = 16 * kMiB + kKiB;

} // namespace

bool SaveSmartStreamFile(const std::wstring& path, const COSmartStream& stream)
{
    const ByteView envelope = stream.Envelope();
    if (envelope.empty())
        return false;

    Bytes file(kMagic.begin(), kMagic.end());
    AppendLittleEndian(file, Adler32(envelope));
    Append(file, envelope);
    const Result<> replaced = SafeReplaceFile(path, file, CDefaultSecurity::GetInstance().ForFiles());
    return replaced || FailWith(static_cast<DWORD>(replaced.Why().detail));
}

std::optional<CISmartStream> LoadSmartStreamFile(const std::wstring& path)
{
    const std::optional<Bytes> file = ReadWholeFile(path, kMaxFileSize);
    return file ? ParseSmartStreamFile(*file) : std::nullopt;
}

std::optional<CISmartStream> ParseSmartStreamFile(ByteView file)
{
    ByteReader reader(file);
    const std::string_view magic = AsText(reader.Take(kMagic.size()));
    const auto checksum = reader.LittleEndian<uint32_t>();
    const ByteView envelope = reader.Take(reader.Remaining());

    // A file whose envelope does not decode is refused, however good its checksum: nothing could be read from it.
    CISmartStream stream;
    if (magic != kMagic || checksum != Adler32(envelope) || !stream.Decode(envelope))
        return std::nullopt;
    return stream;
}

bool SaveStateFile(const std::wstring& path, const CZQSimpleStream& objects)
{
    COSmartStream stream;
    stream.WriteBlob(objects.Finish());
    return stream.Encode({.checksum = true, .compress = true, .scramble = true}) && SaveSmartStreamFile(path, stream);
}

std::optional<CZQSimpleStream> LoadStateFile(const std::wstring& path)
{
    const std::optional<Bytes> file = ReadWholeFile(path, kMaxFileSize);
    return file ? ParseStateFile(*file) : std::nullopt;
}

std::optional<CZQSimpleStream> ParseStateFile(ByteView file)
{
    std::optional<CISmartStream> stream = ParseSmartStreamFile(file);
    // Only our own writer makes these files, so any other shape than one blob is damage.
    CZQSimpleStream objects;
    if (!stream || !objects.Attach(stream->ReadBlob()) || !stream->SignatureMatches() || stream->Remaining() != 0)
        return std::nullopt;
    return objects;
}

} // namespace qel
