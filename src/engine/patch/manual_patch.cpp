#include "engine/patch/manual_patch.h"

#include "engine/job/job_state.h"
#include "foundation/files/file_system.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/registry/registry.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/name_gate.h"

#include <algorithm>

namespace qel {
namespace {

constexpr wchar_t kKeyName[] = L"QEL_ManualPatchInfo";
constexpr wchar_t kFolderValue[] = L"Path";
constexpr wchar_t kFilesValue[] = L"FileList";
constexpr wchar_t kNameEnd[] = L"\n";

std::optional<std::wstring> MakeRecordName()
{
    GUID guid;
    wchar_t text[64];
    if (FAILED(CoCreateGuid(&guid)) || !StringFromGUID2(guid, text, static_cast<int>(std::size(text))))
        return std::nullopt;
    return text;
}

} // namespace

CManualPatch::CPatchInfo::CPatchInfo(const std::wstring& folder, std::wstring_view file_list)
{
    if (!PathExists(folder))
        return;

    path = WithTrailingBackslash(folder);
    for (const std::wstring_view line : SplitNonEmpty(file_list, kNameEnd))
    {
        if (std::optional<std::wstring> name = NameGate::Clean(line))
            files.push_back(std::move(*name));
    }
}

CManualPatch::CManualPatch(const std::wstring& base) : key_(JoinPath(base, kKeyName)) {}

bool CManualPatch::CanRecord(const std::wstring& folder)
{
    return !folder.empty() && folder.size() < MAX_PATH;
}

bool CManualPatch::Save(const std::wstring& folder, const std::vector<std::wstring>& files) const
{
    if (!CanRecord(folder))
        return false;
    if (files.empty())
        return true;

    const std::optional<std::wstring> name = MakeRecordName();
    if (!name)
        return false;

    const std::wstring record = JoinPath(key_, *name);
    return RegSetValueByPath(record, kFolderValue, folder) &&
           RegSetValueByPath(record, kFilesValue, Join(files, kNameEnd) + kNameEnd);
}

std::vector<CManualPatch::CPatchInfo> CManualPatch::Load() const
{
    std::vector<CPatchInfo> records;
    for (const std::wstring& name : RegListSubkeysByPath(key_))
    {
        // A subkey without a folder isn't one of our records, and stays.
        const std::wstring record = JoinPath(key_, name);
        const std::optional<std::wstring> folder = RegQueryValueByPath(record, kFolderValue).Text();
        if (!folder || !CanRecord(*folder))
            continue;

        if (const std::optional<std::wstring> files = RegQueryValueByPath(record, kFilesValue).Text())
            records.emplace_back(*folder, *files);
        RegDeleteKeyByPath(record);
    }

    RegDeleteKeyByPath(key_);
    return records;
}

bool CManualPatch::MoveRecordedFiles(const std::wstring& target, const std::vector<CPatchInfo>& records)
{
    if (records.empty() || !IsFolder(target))
        return false;

    for (const CPatchInfo& record : records)
    {
        for (const std::wstring& name : record.files)
        {
            const std::wstring source = record.path + name;
            const std::wstring destination = JoinPath(target, name);
            CreateParentFoldersSecure(destination);
            if (!MoveFileWithRetry(source, destination, Job().CancelEvent()))
                RemoveFile(source);
        }
        RemoveDirectoryW(record.path.c_str());
    }
    return true;
}

bool CManualPatchEx::Apply(const std::wstring& download_folder, const std::vector<FileRecord>& download_list) const
{
    const auto is_wanted = [&](const std::wstring& name) {
        return std::ranges::find(download_list, name, &FileRecord::name) != download_list.end();
    };
    const auto has_wanted = [&](const CPatchInfo& record) { return std::ranges::any_of(record.files, is_wanted); };

    return std::ranges::any_of(pending_, has_wanted) && MoveRecordedFiles(download_folder, pending_);
}

} // namespace qel
