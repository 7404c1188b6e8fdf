#include "engine/install/local_installer.h"

#include "engine/install/cab_info.h"
#include "engine/install/package_extraction.h"
#include "engine/job/job_checksum.h"
#include "engine/job/job_state.h"
#include "engine/patch/manual_patch.h"
#include "foundation/files/file_system.h"
#include "foundation/text/path.h"

#include <algorithm>

namespace qel {
namespace {

/// The one value of the package's option word that has its parts checksummed.
constexpr uint32_t kVerifyParts = 1;

} // namespace

bool CLocalInstaller::Install()
{
    return InstallInto(params_.install_folder, nullptr);
}

bool CLocalInstaller::InstallInto(const std::wstring& folder, std::vector<std::wstring>* names)
{
    Job().Log(L"Use CRC : %s", params_.locale_value != 0 ? L"true" : L"false");
    Job().Log(L"File Name : %s", params_.setup_package_path);
    Job().Log(L"Game Code : %u", params_.game_code);
    if (params_.setup_package_path.empty())
    {
        Job().Log(L"Cannot retrieve module name");
        return Job().Fail(ErrorResult::BadParameter);
    }
    if (folder.empty())
        return FailWithoutInstallFolder();

    const std::optional<Package> package = ReadPackageFileList();
    const auto is_sound = [this](const PackagePart& part) { return CheckPackagePart(part); };
    if (!package || !std::ranges::all_of(package->parts, is_sound) || !Job().ShouldContinue())
        return false;

    DeleteRootPath();
    Job().Log(L"Install Path : %s", folder);
    if (package->is_cabinet)
        return ExtractCab(package->parts, folder, params_.install_type, names);

    const bool embedded = package->parts.size() == 1 && params_.install_type != InstallType::LocalVariant;
    return ExtractZip(package->parts, embedded ? ZipLayout::Embedded : ZipLayout::Files, folder, names);
}

std::optional<CLocalInstaller::Package> CLocalInstaller::ReadPackageFileList() const
{
    const std::wstring& program = params_.setup_package_path;
    const SetupValues& values = params_.setup_values;
    const std::optional<std::vector<FileRecord>> records = ReadCabInfo(program, values.list_offset, values.list_length);
    if (!records || records->empty())
    {
        Job().Log(L"Cannot retrieve file info from '%s'", program);
        Job().Fail(records ? ErrorResult::BadList : ErrorResult::NoPackageList,
                   static_cast<int32_t>(Job().GetError().detail));
        return std::nullopt;
    }

    // The player may have renamed the files, so only the extensions of the listed names count.
    Package package{.is_cabinet = ListsCabinets(*records)};
    for (const FileRecord& record : *records)
    {
        package.parts.push_back({.path = RemoveExtension(program) + GetExtension(record.name),
                                 .size = record.size,
                                 .checksum = record.checksum});
    }

    package.parts.front().data_offset = values.first_part_offset;
    if (params_.install_type != InstallType::LocalVariant)
        package.parts.front().path = program;
    return package;
}

bool CLocalInstaller::CheckPackagePart(const PackagePart& part) const
{
    const std::optional<uint64_t> file_size = GetFileSizeByName(part.path);
    if (!file_size)
    {
        Job().Log(L"Split Compressed File is not exist : %s", part.path);
        return Job().Fail(ErrorResult::PackagePartMissing);
    }

    const uint64_t size = *file_size - std::min(*file_size, part.data_offset);
    if (size < part.size)
    {
        Job().Log(L"Split Compressed File Size Mismatch : %s / local(%I64u) / nfo(%I64u)", part.path, size, part.size);
        return Job().Fail(ErrorResult::SizeMismatch);
    }
    if (size > part.size)
        Job().Log(L"Sfx File Size is bigger than origin. It is digital signed maybe.");
    if (params_.locale_value != kVerifyParts)
        return true;

    File file = File::Open(part.path, File::Mode::Read);
    const std::optional<uint32_t> checksum = GetFileAdler32WithProgress(file, part.size, 0, part.data_offset);
    if (!checksum)
        return Job().Fail(ErrorResult::ReadFile, GetLastError());
    if (checksum == part.checksum)
        return true;

    Job().Log(L"Split Compressed File CRC Mismatch : %s / local(%u) / nfo(%u)", part.path, *checksum, part.checksum);
    return Job().Fail(ErrorResult::ChecksumMismatch);
}

bool CManualPatchInstaller::Install()
{
    // Whatever can't be recorded is refused before anything is unpacked, lest files wait where no patch finds them.
    const std::wstring folder = PatchFolder();
    if (!folder.empty() && !CManualPatch::CanRecord(folder))
    {
        Job().Log(L"Manual patch path is too long : %s", folder);
        return Job().Fail(ErrorResult::BadParameter);
    }

    std::vector<std::wstring> names;
    if (!InstallInto(folder, &names))
        return false;
    if (names.empty())
        Job().Log(L"The manual patch holds no files");
    return SaveManualPatchInfo(folder, names);
}

std::wstring CManualPatchInstaller::PatchFolder() const
{
    if (!params_.install_folder.empty() || params_.download_folder.empty())
        return params_.install_folder;
    return JoinPath(params_.download_folder, std::to_wstring(params_.game_code), L"manual");
}

bool CManualPatchInstaller::SaveManualPatchInfo(const std::wstring& folder,
                                                const std::vector<std::wstring>& names) const
{
    if (CManualPatch(params_.registry_root_key).Save(folder, names))
        return true;

    Job().Log(L"Cannot create manual patch install info on registry");
    return Job().Fail(ErrorResult::WriteRegistry);
}

} // namespace qel
