#include "foundation/files/image_machine.h"

#include "foundation/base/byte_reader.h"
#include "foundation/files/file.h"

namespace qel {
namespace {

constexpr uint16_t kDosSignature = 0x5A4D;       // "MZ"
constexpr uint32_t kImageSignature = 0x00004550; // "PE\0\0"
constexpr size_t kHeaderOffsetField = 0x3C;

/// Linkers put the file header within the first kilobytes; an image that puts it further isn't ours.
constexpr size_t kHeadSize = 4 * kKiB;

} // namespace

ImageMachine ReadImageMachine(ByteView head)
{
    ByteReader reader(head);
    if (reader.LittleEndian<uint16_t>() != kDosSignature)
        return ImageMachine::Unknown;

    reader.Seek(kHeaderOffsetField);
    reader.Seek(reader.LittleEndian<uint32_t>());
    const uint32_t signature = reader.LittleEndian<uint32_t>();
    const uint16_t machine = reader.LittleEndian<uint16_t>();
    if (!reader.Ok() || signature != kImageSignature)
        return ImageMachine::Unknown;

    switch (machine)
    {
    case IMAGE_FILE_MACHINE_I386:
        return ImageMachine::X86;
    case IMAGE_FILE_MACHINE_AMD64:
        return ImageMachine::X64;
    default:
        return ImageMachine::Unknown;
    }
}

ImageMachine GetImageMachine(const std::wstring& path)
{
    Bytes head(kHeadSize);
    File file = File::Open(path, File::Mode::Read);
    const std::optional<size_t> read = file.Read(head);
    if (!read)
        return ImageMachine::Unknown;

    head.resize(*read);
    return ReadImageMachine(head);
}

} // namespace qel
