#include "foundation/files/resources.h"

#include "foundation/files/safe_replace.h"

namespace qel {

ByteView GetResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type)
{
    const HRSRC resource = FindResourceW(module, name, type);
    const void* data = resource ? LockResource(LoadResource(module, resource)) : nullptr;
    if (!data)
        return {};
    return {static_cast<const uint8_t*>(data), SizeofResource(module, resource)};
}

ByteView GetResourceBytes(HMODULE module, uint16_t id)
{
    return GetResourceBytes(module, MAKEINTRESOURCEW(id), RT_RCDATA);
}

bool ExtractResourceToFile(const std::wstring& module_path, const std::wstring& target, uint16_t id)
{
    const UniqueModule module(LoadLibraryExW(module_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    const ByteView bytes = module ? GetResourceBytes(module.Get(), id) : ByteView();
    return !bytes.empty() && SafeReplaceFile(target, bytes);
}

} // namespace qel
