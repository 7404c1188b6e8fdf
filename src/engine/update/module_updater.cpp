#include "engine/update/module_updater.h"

#include "engine/facade/job_facades.h"
#include "foundation/files/checksum.h"
#include "foundation/files/file_system.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/json/json.h"
#include "foundation/net/download.h"
#include "foundation/net/remote_file.h"
#include "foundation/system/os_version.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "services/trust/trusted_code.h"

#include <algorithm>

namespace qel {
namespace {

using Holder = CInterProcLock::Holder;

// The player waits for this list with no window on the screen, and the launcher works without it.
constexpr Milliseconds kListTimeout = 10s;

std::optional<UpdateEntry> ReadEntry(const JsonValue& item)
{
    const std::optional<std::wstring> name = item[L"name"].AsString();
    const std::optional<std::wstring> url = item[L"url"].AsString();
    const std::optional<uint32_t> checksum = item[L"crc"].AsUint();
    if (!name || !url || !checksum)
        return std::nullopt;
    return UpdateEntry{*name, *url, *checksum};
}

std::wstring FindSpareName(const std::wstring& target)
{
    for (uint32_t number = 0;; ++number)
    {
        std::wstring path = Format(L"%s_%u.tmp", target, number);
        if (!PathExists(path))
            return path;
    }
}

bool Rename(const std::wstring& from, const std::wstring& to)
{
    return static_cast<bool>(MoveFileWithRetry(from, to));
}

/// A running program can't be overwritten or deleted, but it can step aside. A later run deletes it.
bool SwapIn(const std::wstring& fresh, const std::wstring& target)
{
    if (!PathExists(target))
        return Rename(fresh, target);

    const std::wstring backup = FindSpareName(target);
    if (!Rename(target, backup))
        return false;
    if (Rename(fresh, target))
        return true;

    Rename(backup, target);
    return false;
}

bool DownloadAndSwap(const UpdateEntry& entry, const std::wstring& target)
{
    const std::wstring fresh = FindSpareName(target);
    if (DownloadAndReplaceModule(entry.url, fresh, entry.checksum) && SwapIn(fresh, target))
        return true;

    RemoveFile(fresh);
    return false;
}

} // namespace

std::optional<UpdateEntry> FindHostEntry(const JsonValue& list, HostProgram program)
{
    const bool is_64 = program == HostProgram::Launcher64;
    const std::wstring_view name = is_64 ? kHost64FileName : kHostFileName;

    std::optional<UpdateEntry> found;
    for (const JsonValue& item : list[is_64 ? L"QEL64_update_list" : L"QEL_update_list"].Items())
    {
        std::optional<UpdateEntry> entry = ReadEntry(item);
        if (!entry)
            return std::nullopt;
        if (!found && entry->name == name)
            found = std::move(entry);
    }
    return found;
}

ModuleUpdater::ModuleUpdater(std::wstring list_url, std::wstring folder)
    : list_url_(std::move(list_url)), folder_(std::move(folder))
{
}

bool ModuleUpdater::Update(HostProgram program) const
{
    if (!IsAbsolutePath(folder_))
        return false;

    DeleteLeftovers();
    const std::optional<UpdateEntry> entry = FindHostEntry(FetchList(), program);
    if (!entry)
        return false;

    const Holder holder(lock_);
    const std::wstring target = JoinPath(folder_, entry->name);
    return holder.IsOwned() && GetFileAdler32(target) != entry->checksum && DownloadAndSwap(*entry, target);
}

void ModuleUpdater::UpdateWebViewPack() const
{
    const std::optional<UpdateEntry> pack =
        ReadEntry(FetchList()[IsNativeX64() ? L"webview_pack_64" : L"webview_pack_32"]);
    const std::optional<std::wstring> telltale = pack ? JoinUntrusted(folder_, pack->name) : std::nullopt;

    // The package is code, and a patch puts each file in place as it arrives: only its origin can vouch for it.
    if (!telltale || !std::ranges::all_of(SplitNonEmpty(pack->url, L";"), IsTrustedOrigin))
        return;

    const Holder holder(lock_, Holder::Mode::Try);
    if (!holder.IsOwned() || GetFileAdler32(*telltale) == pack->checksum)
        return;
    if (const JobLease job = TakeJob(JobKind::Patch))
        PatchFolderFromUrl(pack->url, folder_);
}

JsonValue ModuleUpdater::FetchList() const
{
    return JsonValue::Parse(AsText(HttpGetBytes(list_url_, {kListTimeout}))).value_or(JsonValue());
}

void ModuleUpdater::DeleteLeftovers() const
{
    // In the middle of another launcher's swap, these files are the only copies of the program.
    const Holder holder(lock_, Holder::Mode::Try);
    if (!holder.IsOwned())
        return;

    for (const FolderEntry& entry : ListFolder(folder_))
    {
        if (!entry.IsFolder() && EndsWithNoCase(entry.name, L".tmp"))
            RemoveFile(JoinPath(folder_, entry.name));
    }
}

} // namespace qel
