#include "engine/manifest/rfm_file_table.h"

#include "foundation/codec/base64.h"
#include "foundation/codec/sha1.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "foundation/text/strings.h"

namespace qel {
namespace {

/// Each byte of a key is one character.
std::wstring Base64DecodeToWide(std::wstring_view text)
{
    const Bytes bytes = DecodeBase64(text).value_or(Bytes());
    return {bytes.begin(), bytes.end()};
}

} // namespace

std::optional<RFMFile> RFMFile::FromKey(std::wstring key)
{
    std::optional<std::wstring> name = CleanUntrustedName(Base64DecodeToWide(key));
    if (!name)
        return std::nullopt;
    return RFMFile{std::move(key), std::move(*name)};
}

void RFMFile::AddObject(std::wstring object_hash, uint64_t object_size)
{
    objects.push_back(std::move(object_hash));
    size += object_size;
}

std::wstring ComputeFileHash(std::span<const std::wstring> objects)
{
    Sha1 hash;
    for (const std::wstring& object : objects)
        hash.Update(Utf16ToUtf8(object));
    return hash.FinishHex();
}

const RFMFile* RFMFileTable::Find(std::wstring_view name) const
{
    const auto found = index_.find(FileNameKey(name));
    return found == index_.end() ? nullptr : &*found->second;
}

RFMFile* RFMFileTable::Find(std::wstring_view name)
{
    const auto found = index_.find(FileNameKey(name));
    return found == index_.end() ? nullptr : &*found->second;
}

RFMFile& RFMFileTable::Put(RFMFile file)
{
    const auto [slot, is_new] = index_.try_emplace(FileNameKey(file.name));
    if (is_new)
        slot->second = files_.emplace(files_.end());
    return *slot->second = std::move(file);
}

void RFMFileTable::Remove(std::wstring_view name)
{
    if (const auto slot = index_.extract(FileNameKey(name)))
        files_.erase(slot.mapped());
}

bool NamesLauncherFile(const RFMFileTable& files, uint32_t game_code)
{
    FileNameSet names;
    for (const RFMFile& file : files)
        names.Add(file.name);

    const std::optional<ReservedNameClash> clash = FindReservedName(names, game_code);
    if (clash)
        Log(L"The manifest names a file of the launcher's : %s / %s", clash->name, clash->launchers);
    return clash.has_value();
}

uint64_t RFMFileTable::TotalSize() const
{
    uint64_t total = 0;
    for (const RFMFile& file : files_)
        total += file.size;
    return total;
}

} // namespace qel
