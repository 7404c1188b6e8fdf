#include "login/serverinfo/server_info_layers.h"

#include "foundation/base/shared_tables.h"
#include "foundation/files/file.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/process/parent_process.h"
#include "foundation/text/path.h"
#include "login/serverinfo/locale_table.h"

#include <shlobj.h>

namespace qel {

namespace {

constexpr size_t kMaxFileSize = kMiB;

std::optional<std::wstring> GetSharedFolder()
{
    CZQLocaleManager& table = CZQLocaleManager::GetInstance();
    const CZQLocaleInfo& region = table.GetDefaultLocaleInfo();
    if (!region.use_shared_registry)
        return std::nullopt;

    const std::wstring& section = table.GetDefaultGameInfo().name;
    if (const std::optional<std::wstring> root = GetSharedRootFolder(region.company_name))
        return JoinPath(*root, section);
    if (const std::optional<std::wstring> data = GetShellFolder(CSIDL_COMMON_APPDATA))
        return JoinPath(*data, region.company_name, section);
    return std::nullopt;
}

/// Where a server-information file is: beside the program, in the shared folder, or else beside the program that
/// started this one, whether it is there or not. Empty when that program is unknown too.
std::wstring FindFile(std::wstring_view name)
{
    for (const std::optional<std::wstring>& folder : {{GetParentFolder(GetProgramPath())}, GetSharedFolder()})
    {
        if (folder && FileExists(JoinPath(*folder, name)))
            return JoinPath(*folder, name);
    }

    const std::optional<std::wstring> parent = GetParentProcessPath();
    return parent ? JoinPath(GetParentFolder(*parent), name) : std::wstring();
}

struct FileStamp
{
    static FileStamp Of(const std::wstring& path)
    {
        const FileInfo info = GetFileInfo(path).value_or(FileInfo{});
        return {info.size, info.last_write.dwHighDateTime, info.last_write.dwLowDateTime};
    }

    bool operator==(const FileStamp&) const = default;

    uint64_t size = 0;
    DWORD written_high = 0;
    DWORD written_low = 0;
};

class ServerInfoLayerDefault final : public ServerInfoLayer
{
    bool Load() override
    {
        AssignEntries(CZQLocaleManager::GetInstance().GetDefaultGameInfo().servers);
        return true;
    }
};

/// Watches the place where its file was at first, but searches anew for every load.
class ServerInfoLayerFile : public ServerInfoLayer
{
public:
    explicit ServerInfoLayerFile(std::wstring_view name) : name_(name), watched_path_(FindFile(name)) {}

private:
    virtual bool LoadFile(const std::wstring& path) = 0;

    bool Load() final
    {
        const std::wstring path = FindFile(name_);
        const std::optional<uint64_t> size = GetFileSizeByName(path);
        return size && *size <= kMaxFileSize && LoadFile(path);
    }

    // A missing file stamps as zeros: a file that went costs one reload, not one at every lookup while it is away.
    void StampFile() final { stamp_ = FileStamp::Of(watched_path_); }
    bool CheckFileChanged() const final { return stamp_ != FileStamp::Of(watched_path_); }

    const std::wstring_view name_;
    const std::wstring watched_path_;
    FileStamp stamp_;
};

/// A profile file that names the one server of a kind.
class ServerInfoLayerIniConfig final : public ServerInfoLayerFile
{
public:
    ServerInfoLayerIniConfig(std::wstring_view name, ServerKind kind) : ServerInfoLayerFile(name), kind_(kind) {}

private:
    bool LoadFile(const std::wstring& path) override
    {
        constexpr const wchar_t* kSection = L"Settings";
        // Read whole, and let the entry cut it: the profile drops a closing quote by cutting the last character that
        // it copied, which is the host's own when the buffer has already cut the quote off.
        constexpr size_t kProfileValueLength = 1024;
        wchar_t host[kProfileValueLength] = {};
        GetPrivateProfileStringW(kSection, L"ServerIp", L"", host, std::size(host), path.c_str());
        const UINT port = GetPrivateProfileIntW(kSection, L"ServerPort", 0, path.c_str());

        const ServerInfoEntry server(0, kind_, host, LOWORD(port));
        AssignEntries({server});
        return server.HasAddress();
    }

    const ServerKind kind_;
};

class ServerInfoLayerXMLConfig final : public ServerInfoLayerFile
{
public:
    ServerInfoLayerXMLConfig() : ServerInfoLayerFile(ServerInfoFileNames::kXml) {}

    bool IgnoreForceRedirect() const override { return ignore_force_redirect_; }

private:
    bool LoadFile(const std::wstring& path) override
    {
        const std::optional<Bytes> document = ReadWholeFile(path, kMaxFileSize);
        std::optional<ServerConfig> config = document ? ParseServerConfig(AsText(*document)) : std::nullopt;
        if (!config)
            return false;

        ignore_force_redirect_ = config->ignore_force_redirect.value_or(ignore_force_redirect_);
        if (config->note_base_url)
            CZQLocaleManager::GetInstance().GetDefaultGameInfo().note_urls.SetBaseUrl(*config->note_base_url);
        if (!config->servers.empty())
            AssignMap(std::move(config->servers));
        return true;
    }

    bool ignore_force_redirect_ = false;
};

} // namespace

bool ServerInfoLayer::IsChanged()
{
    const std::scoped_lock writing(lock_);
    changed_ = changed_ || CheckFileChanged();
    return changed_;
}

void ServerInfoLayer::Reload()
{
    const std::scoped_lock writing(lock_);

    // Stamped first: a write that comes during the load is then seen at the next lookup.
    StampFile();
    if (!Load())
        servers_.clear();
    changed_ = true;
}

void ServerInfoLayer::MergeInto(ServerInfoMap& merged)
{
    const std::shared_lock reading(lock_);
    for (const auto& [kind, entries] : servers_)
        merged[kind] = entries;
    changed_ = false;
}

void ServerInfoLayer::AssignEntries(const std::vector<ServerInfoEntry>& entries)
{
    const std::scoped_lock writing(lock_);
    servers_.clear();
    for (const ServerInfoEntry& entry : entries)
        servers_[entry.kind].push_back(entry);
}

std::vector<std::unique_ptr<ServerInfoLayer>> MakeServerInfoLayers()
{
    using Names = ServerInfoFileNames;

    std::vector<std::unique_ptr<ServerInfoLayer>> layers;
    layers.push_back(std::make_unique<ServerInfoLayerDefault>());
    layers.push_back(std::make_unique<ServerInfoLayerIniConfig>(Names::kIni, ServerKind::AuthServer));
    layers.push_back(std::make_unique<ServerInfoLayerIniConfig>(Names::kServiceIni, ServerKind::LoginServer));
    layers.push_back(std::make_unique<ServerInfoLayerXMLConfig>());
    return layers;
}

} // namespace qel
