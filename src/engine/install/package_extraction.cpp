#include "engine/install/package_extraction.h"

#include "engine/install/archive/cab_extractor.h"
#include "engine/install/archive/zip_extractor.h"
#include "engine/install/installer.h"
#include "engine/job/job_state.h"
#include "foundation/base/enums.h"
#include "foundation/files/checksum.h"
#include "foundation/files/file_system.h"
#include "games/name_gate.h"

namespace qel {
namespace {

/// Tells a cabinet that was damaged on its way here from one that can't be unpacked for another reason.
bool FailCabinet(const CCabExtractor& extractor, const PackagePart& cabinet, InstallType type)
{
    if (Job().IsCancelled())
        return false;

    Job().Log(L"%s", extractor.ErrorText());
    // Over the part's own bytes, which are what the package's list sums.
    if (cabinet.checksum != 0)
    {
        const std::optional<uint32_t> checksum = GetFileAdler32(cabinet.path, cabinet.data_offset, cabinet.size);
        if (checksum && *checksum != cabinet.checksum)
        {
            Job().Log(L"%s file crc mismatch at ExtractCab : remote(%u) vs local(%u)", cabinet.path, cabinet.checksum,
                      *checksum);
            return Job().Fail(ErrorResult::ChecksumMismatch);
        }
    }

    Job().Log(L"FAIL : ExtractAllFiles");
    if (type != InstallType::LocalPackage)
        Job().LogFileDump(cabinet.path);
    return Job().Fail(ErrorResult::ExtractCabinet, extractor.ErrorNumber());
}

/// Unpacks the cabinet of `extractor`, and on success replaces `created_files` by those that it made.
bool ExtractOneCabinet(CCabExtractor& extractor, const PackagePart& cabinet, NameGate& gate, InstallType type,
                       std::vector<std::wstring>& created_files)
{
    Job().SetStageAndReset(Stage::Installing, extractor.GetExpectedSize());
    std::optional<std::vector<std::wstring>> created = extractor.ExtractAllFiles(gate);
    if (!created)
        return FailCabinet(extractor, cabinet, type);

    created_files = std::move(*created);
    return true;
}

bool AddCabinetFileName(NameGate& gate, const std::wstring& name, const PackagePart& cabinet,
                        std::vector<std::wstring>& listed)
{
    const Verdict<std::wstring> clean = gate.Add(name);
    if (!clean)
    {
        Job().Log(L"%s (%s)", clean.Refusal().Describe(L"The archive"), cabinet.path);
        const bool is_unclean = clean.Refusal().fault == NameFault::NotClean;
        return Job().Fail(ErrorResult::ExtractCabinet, is_unclean ? ERROR_INVALID_NAME : ERROR_FILE_EXISTS);
    }
    listed.push_back(*clean);
    return true;
}

/// Opens and measures every cabinet of the set first, so that none is unpacked unless all their names are sound.
/// `listed` receives the names of the files that they will write, cleaned.
bool OpenCabinets(const std::vector<PackagePart>& cabinets, std::vector<CCabExtractor>& extractors,
                  std::vector<std::wstring>& listed, NameGate& gate)
{
    for (std::span rest(cabinets); !rest.empty(); rest = rest.subspan(1))
    {
        CCabExtractor& extractor = extractors.emplace_back();
        if (!extractor.Open({rest.begin(), rest.end()}))
        {
            Job().Log(L"%s", extractor.ErrorText());
            return Job().Fail(ErrorResult::OpenCabinet, extractor.ErrorNumber());
        }

        extractor.GetExpectedSize();
        for (const std::wstring& name : extractor.FileNames())
        {
            if (!AddCabinetFileName(gate, name, rest.front(), listed))
                return false;
        }
    }

    if (const std::optional<NameRefusal> refusal = gate.JudgeSet())
    {
        Job().Log(L"%s (%s)", refusal->Describe(L"The archive"), cabinets.front().path);
        return Job().Fail(ErrorResult::ExtractCabinet, ERROR_FILE_EXISTS);
    }
    return true;
}

bool FailZip(const CZipExtractor& extractor, const std::vector<PackagePart>& parts, ZipLayout layout,
             const std::wstring& folder)
{
    if (Job().IsCancelled())
        return false;

    const CZipExtractor::FailedFile& file = extractor.LastFailedFile();
    Job().Log(L"Error File Path : %s", file.path);
    if (file.existed)
    {
        Job().Log(L"Size : %I64u / CRC32 : %u / Recorded CRC32 : %u(local) / %u(fileHeader)",
                  GetFileSizeByName(file.path).value_or(0), GetFileCrc32(file.path).value_or(0), file.running_crc,
                  file.recorded_crc);
    }

    // An embedded archive's one part is the package itself, which its line below describes.
    const UnzipError& error = extractor.LastError();
    const std::wstring opened = layout == ZipLayout::Embedded ? std::wstring() : error.opened_file;
    Job().Log(L"Opened Zip File : %s", opened);
    Job().Log(L"Opened Zip File CRC : %u / Size : %I64u", GetFileAdler32(opened).value_or(0),
              GetFileSizeByName(opened).value_or(0));
    Job().Log(L"%s", error.message);
    for (const PackagePart& part : parts)
        Job().Log(L"Info From NFO - FileName : %s / CRC : %u / Size : %I64u", part.path, part.checksum, part.size);
    LogTargetDriveInfo(folder);
    return Job().Fail(ErrorResult::ExtractZip, error.code);
}

} // namespace

bool ExtractCab(const std::vector<PackagePart>& cabinets, const std::wstring& folder, InstallType type,
                std::vector<std::wstring>* names)
{
    std::vector<CCabExtractor> extractors;
    std::vector<std::wstring> listed;
    NameGate gate(folder, Job().GameCode());
    if (!OpenCabinets(cabinets, extractors, listed, gate))
        return false;

    std::vector<std::wstring> created_files;
    for (size_t index = 0; index < extractors.size(); ++index)
    {
        // After a cancel, every further cabinet would only be begun.
        if (Job().ShouldContinue() && ExtractOneCabinet(extractors[index], cabinets[index], gate, type, created_files))
            continue;

        for (const std::wstring& path : created_files)
            RemoveFile(path);
        return false;
    }

    if (names)
        *names = std::move(listed);
    return true;
}

bool ExtractZip(const std::vector<PackagePart>& parts, ZipLayout layout, const std::wstring& folder,
                std::vector<std::wstring>* names)
{
    if (parts.empty())
        return true;

    CZipExtractor extractor;
    for (const PackagePart& part : parts)
        extractor.AddPart(part);

    Job().Log(L"OpenUnzip : %s", parts.back().path);
    if (!extractor.Open(layout))
    {
        Job().Log(L"%s", extractor.LastError().message);
        Job().Fail(ErrorResult::OpenZip, extractor.LastError().code);
        return FailZip(extractor, parts, layout, folder);
    }

    Job().SetStageAndReset(Stage::Installing, extractor.GetTotalSize());
    if (!CreateFolderPathSecure(folder))
        Job().SetStatus(L"Create Path Fail(%d) at ExtractZip : %s", GetLastError(), folder);

    Job().Log(L"Unzip : %s", folder);
    if (!extractor.UnzipAll(folder))
        return FailZip(extractor, parts, layout, folder);

    if (names)
        *names = extractor.ListFiles();
    return true;
}

} // namespace qel
