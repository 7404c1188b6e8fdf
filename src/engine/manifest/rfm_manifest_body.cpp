/*
 * Turns manifest JSON into a table of files and back. `Parse` hands the table to `ParseTable`,
 * which has each entry read and checked by `ParseFile`; one bad entry empties the whole table, and
 * `Parse` then returns nothing. The body kind decides how closely size, objects and hash must
 * agree. `ToText` writes a form that `Parse` reads, provided that there is a version and at least
 * one sound file.
 */
#include "engine/manifest/rfm_manifest_body.h"

#include "foundation/json/json.h"
#include "foundation/log/log.h"
#include "foundation/text/numbers.h"

#include <algorithm>

namespace qel {
namespace {

// Capitals are refused, since hashes are compared as text and a different case would count as a
// different hash.
bool IsSha1Text(std::wstring_view text)
{
    constexpr size_t kDigits = 40;
    return text.size() == kDigits && text.find_first_not_of(L"0123456789abcdef") == std::wstring_view::npos;
}

/// The members may come in any order, but their names must count from 0 without a gap.
std::optional<std::vector<std::wstring>> ParseObjects(const JsonValue& json)
{
    // There is one slot for each member, so a gap or a number out of range leaves a slot empty,
    // and the hash check below refuses that. With the names 0 and 2 there are two slots: 2 is
    // ignored and slot 1 stays empty.
    std::vector<std::wstring> objects(json.Members().size());
    for (const auto& [name, hash] : json.Members())
    {
        if (const std::optional<uint32_t> index = ParseNumber<uint32_t>(name); index && *index < objects.size())
            objects[*index] = hash.StringOrEmpty();
    }
    // `all_of` also holds for no objects at all, which is right for an empty file. Only the
    // `IsObject` test tells that from a missing list.
    if (!json.IsObject() || !std::ranges::all_of(objects, IsSha1Text))
        return std::nullopt;
    return objects;
}

bool IsConsistent(const RFMFile& file, RFMBodyKind kind)
{
    const uint64_t room = uint64_t{kObjectSize} * file.objects.size();
    // The objects on record must have room for the size, but only a finished entry needs a hash.
    if (kind == RFMBodyKind::Stored)
        return file.size <= room && (!file.IsFinished() || IsSha1Text(file.hash));

    // No object may be superfluous: three of them need a size above two full objects and up to
    // three. The first comparison keeps the subtraction from wrapping around. A delta's size isn't
    // held against its object count, but its hash must still match the list.
    const bool objects_fit = file.size <= room && room - file.size < kObjectSize;
    return (objects_fit || kind == RFMBodyKind::Delta) && file.hash == ComputeFileHash(file.objects);
}

/// A refused manifest says why in the log, since nothing else will.
std::optional<RFMFile> ParseFile(const JsonMember& member, RFMBodyKind kind)
{
    std::optional<RFMFile> file = RFMFile::FromKey(member.name);
    if (!file)
    {
        const NameRefusal refusal{NameFault::NotClean, RFMFile::NameOfKey(member.name), {}};
        Log(L"%s", refusal.Describe(L"The manifest"));
        return std::nullopt;
    }

    std::optional<std::vector<std::wstring>> objects = ParseObjects(member.value[L"objects"]);
    std::optional<std::wstring> hash = member.value[L"hash"].AsString();
    const std::optional<uint64_t> size = member.value[L"uncompressed_size"].AsUint64();
    if (objects && hash && size)
    {
        file->objects = std::move(*objects);
        file->hash = std::move(*hash);
        file->size = *size;
        if (IsConsistent(*file, kind))
            return file;
    }
    Log(L"The manifest's entry of a file contradicts itself : %s", file->name);
    return std::nullopt;
}

/// No files unless all are sound.
RFMFileTable ParseTable(const JsonValue& json, RFMBodyKind kind)
{
    RFMFileTable files;
    NameGate names({}, 0);
    for (const JsonMember& member : json.Members())
    {
        std::optional<RFMFile> file = ParseFile(member, kind);
        if (!file)
            return {};
        if (const Verdict<std::wstring> name = names.Add(file->name); !name)
        {
            Log(L"%s", name.Refusal().Describe(L"The manifest"));
            return {};
        }
        files.Put(std::move(*file));
    }

    // Writing a file that the launcher builds beside another would destroy the one or the other. The names that
    // depend on the game are judged where it is known.
    if (kind == RFMBodyKind::Release && NamesLauncherFile(files, 0))
        return {};
    return files;
}

JsonValue ToJson(const RFMFile& file)
{
    // The count before each insertion is the object's name, which gives the unbroken numbering
    // from 0 that `ParseObjects` demands.
    JsonObject objects;
    for (const std::wstring& hash : file.objects)
        objects.push_back({std::to_wstring(objects.size()), hash});
    return JsonObject{{L"objects", std::move(objects)}, {L"hash", file.hash}, {L"uncompressed_size", file.size}};
}

} // namespace

std::optional<RFMManifestBody> RFMManifestBody::Parse(std::wstring_view json, RFMBodyKind kind)
{
    const JsonValue document = JsonValue::Parse(json).value_or(JsonValue());

    RFMManifestBody body;
    // A missing version leaves the default in place, while one that is present but empty gets the
    // body refused below.
    body.version = document[L"version"].AsString().value_or(body.version);
    if (const std::optional<std::wstring> table_text = document[L"files"].AsString())
        body.files = ParseTable(JsonValue::Parse(*table_text).value_or(JsonValue()), kind);
    else
        body.files = ParseTable(document[L"files"], kind);

    if (body.version.empty() || body.files.empty())
        return std::nullopt;
    return body;
}

std::wstring RFMManifestBody::ToText() const
{
    JsonObject table;
    table.reserve(files.size());
    for (const RFMFile& file : files)
        table.push_back({file.key, ToJson(file)});

    return JsonValue(JsonObject{{L"files", JsonValue(std::move(table)).ToText()},
                                {L"version", version},
                                {L"total_uncompressed_size", files.TotalSize()}})
        .ToText();
}

} // namespace qel
