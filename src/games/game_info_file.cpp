// A game's description as its cache file holds it (docs/formats.md). Each record lists its members once, for an
// `Archive` that is either the writer or the reader, so that the two can't disagree.

#include "games/game_info.h"

#include "foundation/serial/stream_file.h"
#include "games/text_limits.h"

namespace qel {
namespace {

using namespace text_limit;

constexpr uint32_t kCacheVersion = 300;

/// Every object begins with its tag and its length.
constexpr size_t kLeastObjectSize = 2 * sizeof(uint32_t);

class Writer
{
public:
    explicit Writer(CZQSerializableEncoder& encoder) : encoder_(encoder) {}

    void U8(auto value) { encoder_.EncodeU8(static_cast<uint8_t>(value)); }
    void U32(auto value) { encoder_.EncodeU32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value) { encoder_.EncodeU64(value); }
    void Flag(bool value) { U8(value); }
    void Text(const std::wstring& text, TextLimit) { encoder_.EncodeString(text); }

    void List(const auto& items)
    {
        U32(items.size());
        for (const auto& item : items)
            item.Encode(encoder_.Stream());
    }

    void UnusedBytes(size_t count)
    {
        while (count-- > 0)
            U8(0);
    }

    void UnusedTexts(size_t count)
    {
        while (count-- > 0)
            encoder_.EncodeString(L"");
    }

private:
    CZQSerializableEncoder& encoder_;
};

class Reader
{
public:
    explicit Reader(CZQSerializableDecoder& decoder) : decoder_(decoder) {}

    /// False once a list was damaged or a text refused.
    bool Ok() const { return ok_; }

    template <typename T>
    void U8(T& value)
    {
        value = static_cast<T>(decoder_.DecodeU8());
    }

    template <typename T>
    void U32(T& value)
    {
        value = static_cast<T>(decoder_.DecodeU32());
    }

    void U64(uint64_t& value) { value = decoder_.DecodeU64(); }
    void Flag(bool& value) { value = decoder_.DecodeU8() == 1; }
    void Text(std::wstring& text, TextLimit limit) { ok_ &= limit.Assign(text, decoder_.DecodeString()); }

    void List(auto& items)
    {
        const uint32_t count = decoder_.DecodeU32();
        ok_ &= count <= decoder_.Remaining() / kLeastObjectSize;

        items.clear();
        while (ok_ && items.size() < count)
            ok_ = items.emplace_back().Decode(decoder_.Stream());
    }

    void UnusedBytes(size_t count)
    {
        while (count-- > 0)
            decoder_.DecodeU8();
    }

    void UnusedTexts(size_t count)
    {
        while (count-- > 0)
            decoder_.DecodeString();
    }

private:
    CZQSerializableDecoder& decoder_;
    bool ok_ = true;
};

template <typename Archive>
Archive UninstallItemMembers(Archive archive, auto& item)
{
    archive.U8(item.type);
    archive.Text(item.path, kPath);
    archive.U8(item.has_confirm);
    archive.Text(item.confirm_message, kQuestion);
    return archive;
}

template <typename Archive>
Archive ShortcutItemMembers(Archive archive, auto& item)
{
    archive.Text(item.path, kPath);
    archive.Text(item.target, kLongText);
    archive.U32(item.index);
    archive.Text(item.arg, kShortText);
    return archive;
}

template <typename Archive>
Archive RegistryItemMembers(Archive archive, auto& item)
{
    archive.Text(item.root_key, kRootKey);
    archive.Text(item.key_name, kShortText);
    archive.Text(item.value_name, kPath);
    archive.Text(item.value, kRegistryData);
    archive.U32(item.type);
    archive.Flag(item.is_64bit);
    return archive;
}

template <typename Archive>
Archive GameInfoMembers(Archive archive, auto& info)
{
    archive.U32(info.game_code);
    archive.Text(info.game_id, kGameId);
    archive.Text(info.game_name, kTitle);
    archive.Text(info.registry_uninstall_key, kName);
    archive.Text(info.registry_root_key, kLongText);
    archive.Text(info.registry_executable_key, kLongText);
    archive.Text(info.setup_file_url, kLongText);
    archive.U8(info.age_rating);
    archive.UnusedBytes(4);
    archive.Text(info.shortcut_default_target, kLongText);
    archive.Text(info.install_panel_image_url, kLongText);
    archive.Text(info.patch_panel_image_url, kLongText);
    archive.Text(info.command_line_info, kLongText);
    archive.UnusedBytes(2);
    archive.U32(info.flags);
    archive.UnusedTexts(1);
    archive.Text(info.executable_file_name, kShortText);
    archive.UnusedTexts(2);
    archive.UnusedBytes(21);
    archive.U64(info.os_version);
    archive.Text(info.os_version_name, kTitle);
    archive.U64(info.dx_version);
    archive.Text(info.dx_version_name, kTitle);
    archive.U32(info.emergency_patch_version);
    archive.Text(info.emergency_patch_url, kLongText);
    archive.UnusedTexts(4);
    archive.List(info.additional_uninstall_list);
    archive.UnusedTexts(2);
    archive.Text(info.thirdparty_install_text, kLongText);
    archive.UnusedBytes(4);
    archive.Text(info.default_install_root_path, kLongText);
    archive.UnusedTexts(2);
    archive.Text(info.registry_legacy_executable_key, kLongText);
    archive.UnusedTexts(1);
    archive.UnusedBytes(1);
    archive.UnusedTexts(1);
    archive.U32(info.channel);
    archive.U32(info.reinstall_version);
    archive.U8(info.x64_only);
    archive.U32(info.install_panel_image_width);
    archive.U32(info.install_panel_image_height);
    archive.U32(info.patch_panel_image_width);
    archive.U32(info.patch_panel_image_height);
    archive.List(info.shortcut_install_list);
    archive.Text(info.install_folder_name, kName);
    archive.Text(info.executable_file_name_x64, kShortText);
    archive.Flag(info.duplicate_game_execution);
    archive.Flag(info.auto_architecture_mode);
    archive.List(info.extra_registry_list);
    archive.Text(info.game_maintenance_text, kNotice);
    archive.Text(info.manifest_name, kPath);
    return archive;
}

bool DecodeDataFile(std::optional<CZQSimpleStream> stream, CQELGameInfo& info)
{
    if (!stream || CZQSimpleStreamDecoder(*stream).DecodeU32() != kCacheVersion)
        return false;

    // A file that doesn't decode whole leaves the record as it was.
    CQELGameInfo decoded;
    if (!decoded.Decode(*stream) || decoded.game_code == 0)
        return false;

    decoded.load_state = info.load_state;
    info = std::move(decoded);
    return true;
}

} // namespace

void CQELUninstallItem::EncodeMembers(CZQSerializableEncoder& encoder) const
{
    UninstallItemMembers(Writer(encoder), *this);
}

bool CQELUninstallItem::DecodeMembers(CZQSerializableDecoder& decoder)
{
    return UninstallItemMembers(Reader(decoder), *this).Ok();
}

void QELShortcutItem::EncodeMembers(CZQSerializableEncoder& encoder) const
{
    ShortcutItemMembers(Writer(encoder), *this);
}

bool QELShortcutItem::DecodeMembers(CZQSerializableDecoder& decoder)
{
    return ShortcutItemMembers(Reader(decoder), *this).Ok();
}

void QELExtraRegistryItem::EncodeMembers(CZQSerializableEncoder& encoder) const
{
    RegistryItemMembers(Writer(encoder), *this);
}

bool QELExtraRegistryItem::DecodeMembers(CZQSerializableDecoder& decoder)
{
    return RegistryItemMembers(Reader(decoder), *this).Ok();
}

void CQELGameInfo::EncodeMembers(CZQSerializableEncoder& encoder) const
{
    GameInfoMembers(Writer(encoder), *this);
}

bool CQELGameInfo::DecodeMembers(CZQSerializableDecoder& decoder)
{
    const bool sound = GameInfoMembers(Reader(decoder), *this).Ok();

    // Files from before games had a folder name of their own.
    if (install_folder_name.empty())
        install_folder_name = registry_uninstall_key;
    return sound;
}

bool CQELGameInfo::SaveToDataFile(const std::wstring& path) const
{
    CZQSimpleStream stream;
    CZQSimpleStreamEncoder{stream}.EncodeU32(kCacheVersion);
    Encode(stream);
    return SaveStateFile(path, stream);
}

bool CQELGameInfo::LoadFromDataFile(const std::wstring& path)
{
    return DecodeDataFile(LoadStateFile(path), *this);
}

bool CQELGameInfo::ParseDataFile(ByteView file)
{
    return DecodeDataFile(ParseStateFile(file), *this);
}

std::wstring GameInfoFileName(uint32_t game_code, uint32_t service_code)
{
    return GameInfoKey(game_code, service_code) + L".dat";
}

} // namespace qel
