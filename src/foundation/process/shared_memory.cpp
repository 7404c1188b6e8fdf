#include "foundation/process/shared_memory.h"

#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

std::wstring LocalName(std::wstring_view name)
{
    return std::wstring(L"Local\\").append(name);
}

struct MappedSection
{
    UniqueView view;
    std::span<uint8_t> bytes;
};

/// At most `size` bytes: whoever made the section first chose its size, and may have chosen less.
MappedSection Map(const UniqueHandle& mapping, DWORD access, size_t size)
{
    UniqueView view(mapping ? MapViewOfFile(mapping.Get(), access, 0, 0, 0) : nullptr);
    MEMORY_BASIC_INFORMATION region;
    if (!view || !VirtualQuery(view.Get(), &region, sizeof(region)))
        return {};

    const std::span bytes(static_cast<uint8_t*>(view.Get()), std::min<size_t>(size, region.RegionSize));
    return {std::move(view), bytes};
}

} // namespace

bool SharedMemory::Create(std::wstring_view name)
{
    mapping_.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size_),
                                      LocalName(name).c_str()));
    return IsOpen();
}

bool SharedMemory::Open(std::wstring_view name)
{
    mapping_.Reset(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, LocalName(name).c_str()));
    return IsOpen();
}

bool SharedMemory::Write(ByteView bytes, size_t offset)
{
    const MappedSection section = Map(mapping_, FILE_MAP_WRITE, size_);
    if (!section.view || offset > section.bytes.size() || bytes.size() > section.bytes.size() - offset)
        return false;

    std::ranges::copy(bytes, section.bytes.subspan(offset).begin());
    return true;
}

std::string SharedMemory::ReadText(size_t offset) const
{
    const MappedSection section = Map(mapping_, FILE_MAP_READ, size_);
    if (offset >= section.bytes.size())
        return {};
    return std::string(UpToTerminator(AsText(section.bytes.subspan(offset))));
}

} // namespace qel
