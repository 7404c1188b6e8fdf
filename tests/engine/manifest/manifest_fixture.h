#pragma once

#include "engine/job/job_fixture.h"
#include "engine/manifest/rfm_manifest.h"
#include "foundation/codec/base64.h"
#include "foundation/codec/compression.h"
#include "foundation/codec/sha1.h"

namespace qel::test {

inline std::wstring KeyOf(std::wstring_view name)
{
    return EncodeBase64(Bytes(name.begin(), name.end()));
}

/// A release's entry for a file.
inline RFMFile EntryOf(const std::wstring& name, std::string_view content)
{
    RFMFile file{KeyOf(name), name};
    for (size_t offset = 0; offset < content.size(); offset += kObjectSize)
    {
        const ByteView object = AsBytes(content.substr(offset, kObjectSize));
        file.AddObject(Sha1Hex(object), object.size());
    }
    file.hash = ComputeFileHash(file.objects);
    return file;
}

/// Adds a release at "/game", with deltas from the earlier ones, and gives that location's address.
inline std::wstring PublishManifest(const std::wstring& name, const Tree& game)
{
    const TempFolder folder;
    PutTree(folder.Path(), game);
    return sandbox::Call("publish_manifest", {{L"path", L"/game"}, {L"game", folder.Path()}, {L"name", name}})
        .StringOrEmpty();
}

/// Serves at "/game" a release that the packer would refuse, of files of one object each, in this order.
inline void PublishByHand(const std::wstring& name, const std::vector<std::pair<std::wstring, std::string>>& files)
{
    RFMManifestBody body;
    for (const auto& [file, content] : files)
    {
        body.files.Put(EntryOf(file, content));
        const Bytes packed = Deflate(AsBytes(content), DeflateFormat::Zlib).value();
        sandbox::Serve(Format(L"/game/%s.0.%s.zrgz", KeyOf(file), Sha1Hex(AsBytes(content))), AsText(packed));
    }
    const std::wstring text = body.ToText();
    sandbox::Serve(L"/game/" + name, std::string(text.begin(), text.end()));
}

/// Matches the paths of a file's object, or of all of them.
inline std::wstring ObjectPath(std::wstring_view name, std::wstring_view index = L"*")
{
    return Format(L"/game/%s.%s.*", KeyOf(name), index);
}

/// The hash of each file, so that a failure doesn't print megabytes. The launcher's own records are left out.
inline std::map<std::wstring, std::wstring> Digests(const Tree& tree)
{
    std::map<std::wstring, std::wstring> digests;
    for (const auto& [name, content] : tree)
    {
        if (!name.starts_with(L"rfm-manifest-") && !name.starts_with(L"4242"))
            digests[name] = Sha1Hex(AsBytes(content));
    }
    return digests;
}

} // namespace qel::test
