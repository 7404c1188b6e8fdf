/*
 * Compares file records with a release and with the disk, without changing either manifest or a
 * file. `IsUpToDate` goes by the record and the file size, while `CanResume` reads the temporary
 * file through `HashLocalFile`. That cuts a file into pieces of `kObjectSize`, so that its hashes
 * can be compared with a manifest's objects.
 */
#include "engine/manifest/rfm_manifest_diff.h"

#include "engine/job/job_state.h"
#include "foundation/codec/sha1.h"
#include "foundation/files/file.h"
#include "foundation/files/file_system.h"

#include <algorithm>

namespace qel {

bool IsUpToDate(const RFMFile& recorded, const RFMFile& target, const std::wstring& path)
{
    return recorded.key == target.key && recorded.hash == target.hash && recorded.size == target.size &&
           GetFileSizeByName(path) == target.size;
}

bool CanResume(const RFMFile& recorded, const RFMFileRoute& route)
{
    // Reaching the end of the record means that each of its objects matches the source's at the
    // same place. An empty record would pass too, so it is refused separately.
    const bool is_prefix = std::ranges::mismatch(recorded.objects, route.source->objects).in1 == recorded.objects.end();
    if (recorded.objects.empty() || !is_prefix)
        return false;

    // The record may be older than the file: a run that is killed saves nothing.
    RFMFile found;
    // Bytes beyond the recorded size are ignored, but a shorter file fails. A cancel also gives
    // false, so the caller must check for one before it discards anything.
    return HashLocalFile(route.TemporaryPath(), found, recorded.size) && found.objects == recorded.objects &&
           found.size == recorded.size;
}

std::vector<std::wstring> ListRemovedFiles(const RFMManifestPair& pair)
{
    std::vector<std::wstring> names;
    for (const RFMFile& file : pair.stored.body.files)
    {
        if (!pair.current.body.files.Find(file.name))
            names.push_back(file.name);
    }
    return names;
}

bool HashLocalFile(const std::wstring& path, RFMFile& entry, uint64_t limit)
{
    File file = File::Open(path, File::Mode::Read);
    const std::optional<uint64_t> size = file.Size();
    if (!size)
        return false;

    Bytes object;
    // Two and a half objects' worth of bytes give three entries, the last one half as long. An
    // empty file gives none and still succeeds.
    for (uint64_t left = std::min(*size, limit); left != 0; left -= object.size())
    {
        object.resize(static_cast<size_t>(std::min<uint64_t>(left, kObjectSize)));
        if (!Job().ShouldContinue() || !file.ReadExactly(object))
            return false;
        entry.AddObject(Sha1Hex(object), object.size());
    }
    return true;
}

} // namespace qel
