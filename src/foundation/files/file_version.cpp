#include "foundation/files/file_version.h"

#include "foundation/base/bytes.h"
#include "foundation/base/win32.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"

#include <cstring>

namespace qel {
namespace {

/// By the wide calls: a path outside the ANSI code page would read as no version at all.
Bytes ReadVersionResource(const std::wstring& path)
{
    Bytes resource(GetFileVersionInfoSizeW(path.c_str(), nullptr));
    if (resource.empty() || !GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(resource.size()), resource.data()))
        return {};
    return resource;
}

ByteView FindBlock(const Bytes& resource, const wchar_t* name)
{
    void* block = nullptr;
    UINT size = 0;
    if (resource.empty() || !VerQueryValueW(resource.data(), name, &block, &size))
        return {};
    return {static_cast<const uint8_t*>(block), size};
}

std::optional<uint64_t> FindFileVersion(const Bytes& resource)
{
    VS_FIXEDFILEINFO fixed;
    const ByteView block = FindBlock(resource, L"\\");
    if (block.size() < sizeof(fixed))
        return std::nullopt;

    std::memcpy(&fixed, block.data(), sizeof(fixed));
    return uint64_t{fixed.dwFileVersionMS} << 32 | fixed.dwFileVersionLS;
}

} // namespace

bool FileVersionInfo::Load(const std::wstring& path)
{
    const Bytes resource = ReadVersionResource(path);
    version_ = FindFileVersion(resource);
    return version_ && !FindBlock(resource, L"\\VarFileInfo\\Translation").empty();
}

std::wstring FileVersionInfo::GetVersionText() const
{
    return version_ ? FormatVersionNumber(*version_) : std::wstring();
}

uint64_t GetFileVersionNumber(const std::wstring& path)
{
    return FindFileVersion(ReadVersionResource(path)).value_or(0);
}

std::wstring GetFileVersionString(const std::wstring& path, std::wstring_view name)
{
    const Bytes resource = ReadVersionResource(path);
    const ByteView translations = FindBlock(resource, L"\\VarFileInfo\\Translation");
    uint16_t first[2] = {};
    if (translations.size() < sizeof(first))
        return {};

    std::memcpy(first, translations.data(), sizeof(first));
    const std::wstring block = Format(L"\\StringFileInfo\\%04x%04x\\%s", first[0], first[1], name);
    const ByteView text = FindBlock(resource, block.c_str());
    // The size of a text counts characters, not bytes.
    const std::wstring_view characters(reinterpret_cast<const wchar_t*>(text.data()), text.size());
    return std::wstring(characters.substr(0, characters.find(L'\0')));
}

std::wstring GetFileVersionText(const std::wstring& path)
{
    FileVersionInfo info;
    return info.Load(path) ? info.GetVersionText() : std::wstring();
}

} // namespace qel
