#pragma once

#include "foundation/base/bytes.h"
#include "games/name_gate.h"
#include "games/reserved_names.h"

#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qel {

/// A file is cut into objects of this size; only its last one may be shorter.
constexpr size_t kObjectSize = 4 * kMiB;

/// These end an object's address on the server, and the name of the temporary file that receives its inflated bytes.
constexpr const wchar_t* kWholeSuffix = kObjectWholeSuffix;
constexpr const wchar_t* kDeltaSuffix = kObjectDeltaSuffix;

/// One entry of a manifest.
struct RFMFile
{
    /// An entry without content. Empty unless `key` is the Base64 of a name that stays inside the install folder.
    static std::optional<RFMFile> FromKey(std::wstring key);

    /// The name that `key` holds, as it stands: each byte of it one character.
    static std::wstring NameOfKey(std::wstring_view key);

    /// In the stored manifest, false from when the file is due to be written until it is in place.
    bool IsFinished() const { return !hash.empty(); }

    void AddObject(std::wstring object_hash, uint64_t object_size);

    std::wstring key;

    /// Relative to the install folder.
    std::wstring name;

    /// The SHA-1 of each object, in order.
    std::vector<std::wstring> objects;

    std::wstring hash;
    uint64_t size = 0;
};

/// A file's hash: the SHA-1 of its objects' hashes, as texts one after another.
std::wstring ComputeFileHash(std::span<const std::wstring> objects);

/// A manifest's files, in order. It tells names apart as Windows does, so one file on disk never has two entries.
/// An entry stays at its address until it is removed.
class RFMFileTable
{
public:
    RFMFileTable() = default;
    RFMFileTable(RFMFileTable&&) = default;
    RFMFileTable& operator=(RFMFileTable&&) = default;

    /// Null when there is none.
    const RFMFile* Find(std::wstring_view name) const;
    RFMFile* Find(std::wstring_view name);

    /// Adds the entry, or puts it in the place of the one with its name.
    RFMFile& Put(RFMFile file);

    void Remove(std::wstring_view name);

    uint64_t TotalSize() const;

    bool empty() const { return files_.empty(); }
    size_t size() const { return files_.size(); }
    auto begin() const { return files_.begin(); }
    auto end() const { return files_.end(); }

private:
    std::list<RFMFile> files_;
    std::unordered_map<std::wstring, std::list<RFMFile>::iterator> index_;
};

/// Whether a manifest names one of the launcher's files in the folder of the game `game_code`, as the gate judges a
/// set; the log says which.
bool NamesLauncherFile(const RFMFileTable& files, uint32_t game_code);

} // namespace qel
