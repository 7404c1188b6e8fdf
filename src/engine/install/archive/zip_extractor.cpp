#include "engine/install/archive/zip_extractor.h"

#include "engine/job/job_state.h"
#include "foundation/files/file_system.h"
#include "foundation/text/path.h"
#include "games/name_gate.h"
#include "games/reserved_names.h"

namespace qel {

bool CZipExtractor::Open(ZipLayout layout)
{
    archive_ = UnzipFile::OpenUnZip(error_, std::exchange(parts_, {}), layout);
    return archive_ != nullptr;
}

bool CZipExtractor::UnzipAll(const std::wstring& folder)
{
    if (folder.empty())
        return error_.Fail(UnzipCode::NoFolder, L"Uncompress Folder Path is Null");
    // One reading of each folder answers for every entry, also for the files that the archive itself writes.
    NameGate gate(folder, Job().GameCode());
    std::vector<std::wstring> names;
    if (!CheckNames(gate, names))
        return false;

    auto name = names.begin();
    for (bool more = archive_->SetUnzipFirstFile(); more && name != names.end(); more = archive_->SetUnzipNextFile())
    {
        if (!UnzipCurrentFile(gate, *name++) || !Job().ShouldContinue())
            return false;
    }
    return error_.Is(UnzipCode::EndOfList);
}

std::vector<std::wstring> CZipExtractor::ListFiles()
{
    std::vector<std::wstring> names;
    for (bool more = archive_->SetUnzipFirstFile(); more; more = archive_->SetUnzipNextFile())
    {
        if (std::optional<std::wstring> name = NameGate::Clean(archive_->CurrentEntry()->name))
            names.push_back(std::move(*name));
    }
    return names;
}

bool CZipExtractor::CheckNames(NameGate& gate, std::vector<std::wstring>& names)
{
    for (bool more = archive_->SetUnzipFirstFile(); more; more = archive_->SetUnzipNextFile())
    {
        const std::wstring& name = archive_->CurrentEntry()->name;
        // A folder's entry would only fail later, as a file that can't be made, once others were written.
        const Verdict<std::wstring> clean =
            IsPathSeparator(name.back()) ? NameRefusal{NameFault::NotClean, name, {}} : gate.Add(name);
        if (!clean)
            return FailRefused(clean.Refusal());
        names.push_back(*clean);
    }
    if (!error_.Is(UnzipCode::EndOfList))
        return false;

    if (const std::optional<NameRefusal> refusal = gate.JudgeSet())
        return FailRefused(*refusal);
    return true;
}

bool CZipExtractor::UnzipCurrentFile(NameGate& gate, const std::wstring& name)
{
    const ZipEntry& entry = *archive_->CurrentEntry();
    const Verdict<GatePath> target = gate.AdmitNew(name);
    if (!target)
        return FailRefused(target.Refusal());
    const std::wstring& path = target->Path();

    // The entry is opened first: a damaged header must not cost the file that is already there.
    if (archive_->OpenCurrentUnzipFile())
    {
        if (File file = CreateTarget(gate, name, *target); file && CopyEntry(file, path))
            return true;
    }

    failed_file_ = {path, FileExists(path), archive_->RunningCrc(), entry.header.crc};
    return false;
}

File CZipExtractor::CreateTarget(NameGate& gate, const std::wstring& name, const GatePath& admitted)
{
    const std::wstring& target = admitted.Path();
    const bool unlisted = admitted.IsUnlisted();
    // The usual case takes one call; the folder and the old file are looked at only when that fails. A name that the
    // folder's reading lacks is made only where nothing of it is there yet, and what is there after all is judged as
    // any listed name before it is replaced.
    const File::Mode mode = unlisted ? File::Mode::CreateNew : File::Mode::Create;
    File file = File::Open(target, mode);
    if (!file && GetLastError() == ERROR_PATH_NOT_FOUND)
    {
        if (!CreateParentFoldersSecure(target))
            Job().SetStatus(L"Create Path Fail(%d) at UnzipFile : %s", GetLastError(), GetParentFolder(target));
        file = File::Open(target, mode);
    }
    if (!file && mode == File::Mode::CreateNew && GetLastError() != ERROR_PATH_NOT_FOUND)
    {
        const Verdict<GatePath> there = gate.Admit(name);
        if (!there)
        {
            FailRefused(there.Refusal());
            return {};
        }
        file = File::Open(there->Path(), File::Mode::Create);
    }
    if (!file && GetLastError() == ERROR_ACCESS_DENIED)
    {
        // Windows won't overwrite a read-only or hidden file.
        MakeWritable(target);
        file = File::Open(target, File::Mode::Create);
    }
    if (!file && GetLastError() == ERROR_SHARING_VIOLATION)
    {
        Job().SetStatus(L"Try RemoveFileOnReboot: %s", target);
        if (!RemoveLockedFile(target))
            Job().SetStatus(L"RemoveLockedFile Failed: %s", target);
        file = File::Open(target, File::Mode::Create);
    }
    if (!file)
    {
        const DWORD reason = GetLastError();
        error_.FailWriting(UnzipCode::OpenFile, reason,
                           Format(L"CreateFile Error(%d) at UnzipFile : %s is %s", reason, target,
                                  FileExists(target) ? L"exist." : L"not exist."));
    }
    return file;
}

bool CZipExtractor::CopyEntry(File& file, const std::wstring& target)
{
    for (std::optional<size_t> size; (size = archive_->ReadCurrentUnzipFile(buffer_)) != 0;)
    {
        if (!size)
        {
            Job().SetStatus(L"Error occured ReadCurrentUnzipFile : ErrorCode(%d), Message(%s)", error_.code,
                            error_.message);
            return false;
        }
        if (!file.Write({buffer_.data(), *size}))
            return FailWriting(target);
        Job().AddDoneBytes(*size);
    }

    if (!archive_->CloseCurrentUnzipFile())
    {
        Job().SetStatus(L"Error occured CloseCurrentUnzipFile : ErrorCode(%d), Message(%s)", error_.code,
                        error_.message);
        return false;
    }

    // Only a verified file gets its time, by which a later patch takes it for current. Our archives' times are UTC.
    const ZipEntryHeader& header = archive_->CurrentEntry()->header;
    if (FILETIME time; DosDateTimeToFileTime(header.date, header.time, &time))
        file.SetLastWriteTime(time);
    // A file whose close fails may not hold what was written into it.
    return file.Close() || FailWriting(target);
}

bool CZipExtractor::FailRefused(const NameRefusal& refusal)
{
    return error_.Fail(UnzipCode::BadArchive, refusal.Describe(L"The archive"));
}

bool CZipExtractor::FailWriting(const std::wstring& target)
{
    const DWORD reason = GetLastError();
    return error_.FailWriting(UnzipCode::WriteFile, reason,
                              Format(L"WriteFile Error(%d) at UnzipFile : %s", reason, target));
}

bool RemoveLockedFile(const std::wstring& path)
{
    for (int number = 0; number < kRebootAsideNames; ++number)
    {
        const std::wstring aside = Format(L"%s.%d%s", path, number, kRebootAsideSuffix);
        if (MoveFileW(path.c_str(), aside.c_str()))
            return MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    return false;
}

} // namespace qel
