#include "engine/manifest/rfm_file_table.h"

#include "foundation/codec/base64.h"
#include "foundation/codec/sha1.h"
#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "foundation/text/strings.h"

namespace qel {

std::optional<RFMFile> RFMFile::FromKey(std::wstring key)
{
    std::optional<std::wstring> name = NameGate::Clean(NameOfKey(key));
    if (!name)
        return std::nullopt;
    return RFMFile{std::move(key), std::move(*name)};
}

std::wstring RFMFile::NameOfKey(std::wstring_view key)
{
    const Bytes bytes = DecodeBase64(key).value_or(Bytes());
    return {bytes.begin(), bytes.end()};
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
    NameGate gate({}, game_code);
    for (const RFMFile& file : files)
        gate.Add(file.name);

    const std::optional<NameRefusal> refusal = gate.JudgeSet();
    if (refusal)
        Log(L"%s", refusal->Describe(L"The manifest"));
    return refusal.has_value();
}

uint64_t RFMFileTable::TotalSize() const
{
    uint64_t total = 0;
    for (const RFMFile& file : files_)
        total += file.size;
    return total;
}

} // namespace qel
