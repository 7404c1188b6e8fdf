#include "ui/core/archive.h"

#include "foundation/base/byte_reader.h"
#include "foundation/serial/smart_stream.h"

namespace qel {
namespace {

constexpr size_t kFileNameCapacity = 772;

CCtrlResInfo ReadLayouts(ByteView block)
{
    CZQSimpleStream stream;
    CCtrlResInfo root;
    return stream.Attach(block) && root.Decode(stream) ? root : CCtrlResInfo();
}

SkinArchive::Files ReadFiles(CISmartStream& header, ByteView contents)
{
    const auto copy = std::make_shared<const Bytes>(contents.begin(), contents.end());
    SkinArchive::Files files;
    for (uint32_t left = header.ReadU32(); left > 0; --left)
    {
        std::wstring name = header.ReadString(kFileNameCapacity);
        // A name that is cut reads as empty; an empty name would also answer every control that names no file.
        if (name.empty() || header.Remaining() < 2 * sizeof(uint32_t))
            break;

        const uint32_t size = header.ReadU32();
        ByteReader reader(*copy);
        reader.Seek(header.ReadU32());
        const ByteView bytes = reader.Take(size);
        if (reader.Ok())
            files.insert_or_assign(std::move(name), CFileResInfo{copy, bytes});
    }
    return files;
}

} // namespace

SkinArchive ParseSkinArchive(ByteView bytes)
{
    ByteReader reader(bytes);
    CISmartStream header;
    if (!header.Decode(reader.Take(reader.LittleEndian<uint32_t>())))
        return {};

    SkinArchive archive;
    archive.root = ReadLayouts(header.ReadBlob());
    archive.files = ReadFiles(header, reader.Take(reader.Remaining()));
    return archive;
}

} // namespace qel
