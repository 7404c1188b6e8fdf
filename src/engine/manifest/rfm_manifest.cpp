/*
 * Moves manifests between the server, memory and the folder's manifest file. Downloads turn an
 * HTTP answer into a body through `RFMManifestBody::Parse`, while `Save` and `Load` keep header
 * and body text in one stream, in the same order. The pair weighs the stored manifest against the
 * current one by release name, and both of its queries reload `stored`, dropping what that held in
 * memory. `AdoptCurrentName` has to run before `DownloadVersion`, which takes the delta's starting
 * point from the stored origin.
 */
#include "engine/manifest/rfm_manifest.h"

#include "engine/lists/file_list.h"
#include "engine/lists/state_file.h"
#include "foundation/codec/compression.h"
#include "foundation/files/file_system.h"
#include "foundation/json/json.h"
#include "foundation/net/remote_file.h"
#include "foundation/serial/stream_file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "games/reserved_names.h"

#include <algorithm>

namespace qel {
namespace {

/// A state file holds less than 16 MiB; the rest is for the header and the framing.
constexpr size_t kMaxPlainBodySize = 16 * kMiB - 256 * kKiB;
constexpr size_t kMaxUnpackedBodySize = 256 * kMiB;
constexpr int kFastestDeflateLevel = 1;

std::wstring HeaderToText(const RFMManifestHeader& header)
{
    JsonObject members{{L"name", header.name}};
    if (!header.origin.empty())
        members.push_back({L"origin", header.origin});
    if (!header.resume_path.empty())
        members.push_back({L"resume_installing_path", header.resume_path});
    return JsonValue(std::move(members)).ToText();
}

RFMManifestHeader ParseHeader(std::wstring_view text)
{
    // Text that isn't JSON gives empty members, and the empty name then makes `Load` refuse the
    // file.
    const JsonValue json = JsonValue::Parse(text).value_or(JsonValue());
    return {json[L"name"].StringOrEmpty(), json[L"origin"].StringOrEmpty(),
            json[L"resume_installing_path"].StringOrEmpty()};
}

/// A body that is too long goes as deflated UTF-8, behind an empty string in its usual place.
void EncodeBodyText(CZQSimpleStreamEncoder& encoder, std::wstring_view text)
{
    // `AsBytes` counts two bytes for each UTF-16 unit, so the limit of 16,515,072 bytes allows
    // 8,257,536 units.
    if (AsBytes(text).size() <= kMaxPlainBodySize)
        return encoder.EncodeString(text);

    encoder.EncodeString({});
    encoder.EncodeBytes(Deflate(Utf16ToUtf8(text), DeflateFormat::Zlib, kFastestDeflateLevel).value_or(Bytes()));
}

std::wstring DecodeBodyText(CZQSimpleStreamDecoder& decoder)
{
    // The string is read first even when the body is packed, as the bytes follow it in the stream.
    // Failed inflation ends in empty text, which `Load` refuses.
    if (std::wstring text = decoder.DecodeString(); !text.empty())
        return text;
    return Utf8ToUtf16(Inflate(decoder.DecodeBytes(), DeflateFormat::Zlib, kMaxUnpackedBodySize).value_or(Bytes()));
}

bool DownloadBody(const std::wstring& url, RFMBodyKind kind, RFMManifestBody& body, const TransferOptions& transfer)
{
    const Result<HttpAnswer> answer = HttpGetBytesEx(url, transfer);
    if (!answer || answer->status != http_status::kOk)
        return false;

    // Parsed apart from `body`, so an unsound answer leaves the old content as it was.
    std::optional<RFMManifestBody> parsed = RFMManifestBody::Parse(Utf8ToUtf16(answer->body), kind);
    if (parsed)
        body = std::move(*parsed);
    return parsed.has_value();
}

} // namespace

std::wstring RFMManifest::BuildFilePath(uint32_t game_code, const std::wstring& folder)
{
    return JoinPath(folder, OwnFileName(OwnFile::ManifestRecord, game_code));
}

bool RFMManifest::DeleteFile(uint32_t game_code, const std::wstring& folder)
{
    return folder.empty() || RemoveFile(BuildFilePath(game_code, folder));
}

bool RFMManifest::Download(const std::wstring& base, const TransferOptions& transfer)
{
    return DownloadBody(LocationUrl(base, header.name), RFMBodyKind::Release, body, transfer);
}

bool RFMManifest::DownloadVersion(const std::wstring& base, const RFMManifest& stored, const TransferOptions& transfer)
{
    // Files of no known release take the target as their origin, and no delta leads from a release to itself.
    const std::wstring& origin = stored.header.origin;
    // The target comes first in the name: a move from A to B fetches `B-A`.
    return !origin.empty() && origin != header.name &&
           DownloadBody(LocationUrl(base, header.name + L'-' + origin), RFMBodyKind::Delta, delta_body, transfer);
}

bool RFMManifest::Save(uint32_t game_code, const std::wstring& folder) const
{
    CZQSimpleStream stream;
    CZQSimpleStreamEncoder encoder(stream);
    encoder.EncodeString(HeaderToText(header));
    EncodeBodyText(encoder, body.ToText());
    return !folder.empty() && SaveOwnStateFile(BuildFilePath(game_code, folder), stream);
}

bool RFMManifest::Load(uint32_t game_code, const std::wstring& folder)
{
    Clear();
    std::optional<CZQSimpleStream> stream = LoadStateFile(BuildFilePath(game_code, folder));
    if (!stream)
        return false;

    CZQSimpleStreamDecoder decoder(*stream);
    RFMManifestHeader loaded = ParseHeader(decoder.DecodeString());
    const std::wstring body_text = DecodeBodyText(decoder);
    if (loaded.name.empty() || body_text.empty())
        return false;

    header = std::move(loaded);
    // Text that doesn't parse still counts as loaded, so the header's origin and resume path
    // survive. The patcher then finds no files on record and hashes the local ones.
    body = RFMManifestBody::Parse(body_text, RFMBodyKind::Stored).value_or(RFMManifestBody());
    return true;
}

bool RFMManifestPair::IsStoredStale(uint32_t game_code, const std::wstring& folder)
{
    // `Load` must come first, as the rest reads what it loaded. An origin means an unfinished move
    // even if the names agree. Having no files needs its own test, because `all_of` holds for an
    // empty table.
    return !stored.Load(game_code, folder) || stored.header.name != current.header.name ||
           !stored.header.origin.empty() || stored.body.files.empty() ||
           !std::ranges::all_of(stored.body.files, &RFMFile::IsFinished);
}

std::wstring RFMManifestPair::GetStoredResumePathIfSameName(uint32_t game_code, const std::wstring& folder)
{
    const bool same = stored.Load(game_code, folder) && stored.header.name == current.header.name;
    return same ? stored.header.resume_path : std::wstring();
}

void RFMManifestPair::AdoptCurrentName()
{
    // In a move from A to B, the origin becomes A and the name B. If that is cut short and the
    // target is now C, the origin stays A and the half-written files of B are given up. With B as
    // the target again, they may be resumed.
    RFMManifestHeader& header = stored.header;
    const std::wstring& target = current.header.name;

    // Files of no known release get an origin too: without one, a patch that failed would pass for finished.
    if (header.origin.empty())
        header.origin = header.name.empty() ? target : header.name;
    else if (header.name != target)
        stored.reset_partial_files = true;
    header.name = target;
}

void RFMManifestPair::ClearStored(uint32_t game_code, const std::wstring& folder)
{
    stored.header.resume_path.clear();
    RFMManifest::DeleteFile(game_code, folder);
}

} // namespace qel
