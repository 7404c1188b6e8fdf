#include "foundation/machine/machine_key_file.h"

#include "foundation/base/byte_reader.h"
#include "foundation/base/random.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/files/safe_replace.h"
#include "foundation/text/path.h"

#include <shlobj.h>

#include <array>
#include <bit>

namespace qel {
namespace {

// Files on players' disks depend on every constant here: see docs/formats.md.

constexpr uint16_t kKindTag = 0x4D4B;
constexpr uint16_t kVersion = 1;
constexpr size_t kFileSize = 1024;
constexpr size_t kBodySize = 1014;
constexpr size_t kKeyWindowSize = 64;
constexpr size_t kLastKeyOffset = kBodySize - kKeyWindowSize;

constexpr auto kCheckTable = [] {
    constexpr size_t kStride = 167;
    constexpr size_t kStart = 13;
    std::array<uint8_t, 256> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(kStart + kStride * i);
    return table;
}();

/// The table is a permutation and each step can be undone, so one changed byte always changes the result.
uint32_t KeyFileCheck(ByteView bytes)
{
    constexpr int kRotation = 7;
    constexpr uint32_t kMultiplier = 0x2F0B4C47;
    uint32_t check = 0;
    for (const uint8_t byte : bytes)
        check = (std::rotl(check, kRotation) ^ kCheckTable[byte]) * kMultiplier;
    return check;
}

Bytes MakeRandomKeyFile()
{
    const Bytes body = RandomBytes(kBodySize);
    Bytes file;
    AppendLittleEndian(file, kKindTag);
    AppendLittleEndian(file, kVersion);
    AppendLittleEndian(file, KeyFileCheck(body));
    AppendLittleEndian(file, static_cast<uint16_t>(RandomUint32() % kLastKeyOffset));
    Append(file, body);
    return file;
}

} // namespace

std::optional<std::wstring> CZrMachineKeyFile::GetFilePath()
{
    const std::optional<std::wstring> common_data = GetShellFolder(CSIDL_COMMON_APPDATA);
    if (!common_data)
        return std::nullopt;

    const std::wstring folder = JoinPath(*common_data, L"Zorun", L"Common");
    if (!CreateFolderPath(folder))
        return std::nullopt;
    return JoinPath(folder, L"zrmk.dat");
}

bool CZrMachineKeyFile::Create()
{
    Bytes file;
    while (ParseMachineKey(file) == 0)
        file = MakeRandomKeyFile();

    const std::optional<std::wstring> path = GetFilePath();
    return path && SafeReplaceFile(*path, file, nullptr);
}

uint32_t CZrMachineKeyFile::ReadMachineKey()
{
    const std::optional<std::wstring> path = GetFilePath();
    File file = path ? File::Open(*path, File::Mode::ReadShared) : File();

    std::array<uint8_t, kFileSize> bytes{};
    return file && file.ReadExactly(bytes) ? ParseMachineKey(bytes) : 0;
}

uint32_t CZrMachineKeyFile::ParseMachineKey(ByteView file)
{
    ByteReader reader(file);
    const auto tag = reader.LittleEndian<uint16_t>();
    const auto version = reader.LittleEndian<uint16_t>();
    const auto body_check = reader.LittleEndian<uint32_t>();
    const auto key_offset = reader.LittleEndian<uint16_t>();
    const ByteView body = reader.Take(kBodySize);

    if (!reader.Ok() || tag != kKindTag || version != kVersion || body_check != KeyFileCheck(body) ||
        key_offset > kLastKeyOffset)
        return 0;
    return KeyFileCheck(body.subspan(key_offset, kKeyWindowSize));
}

} // namespace qel
