#include "engine/lists/patch_file.h"

#include "engine/job/job_state.h"
#include "engine/lists/delta.h"
#include "foundation/base/scope_exit.h"
#include "foundation/codec/checksum.h"
#include "foundation/files/file_system.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/text/display.h"
#include "foundation/text/path.h"
#include "games/reserved_names.h"

#include <algorithm>

namespace qel {
namespace {

/// Logs the thread's last error and makes it the job's. `format` takes the path, the error and perhaps its text.
ApplyResult FailOn(const std::wstring& path, const wchar_t* format, ErrorResult code)
{
    const DWORD error = GetLastError();
    Job().Log(format, path, error, GetSystemErrorText(error));
    Job().Fail(code, error);
    return ApplyResult::Failed;
}

ApplyResult FailToWrite(const std::wstring& path)
{
    return FailOn(path, L"Cannot Write file (%s) : %d, %s", ErrorResult::WriteFile);
}

GzipReader::Source ReadFrom(File& file)
{
    return [&file](std::span<uint8_t> buffer) { return file.Read(buffer); };
}

/// The file that an applier writes: summed and counted as it grows, and judged against its entry at the end.
class PatchOutput
{
public:
    PatchOutput(File file, const std::wstring& path) : file_(std::move(file)), path_(path) {}

    explicit operator bool() const { return static_cast<bool>(file_); }
    uint64_t Size() const { return size_; }

    bool Write(ByteView block)
    {
        if (!file_.Write(block))
        {
            FailToWrite(path_);
            return false;
        }

        checksum_ = Adler32(block, checksum_);
        size_ += block.size();
        Job().AddDoneBytes(block.size());
        return true;
    }

    ApplyResult Finish(const FileListEntry& entry)
    {
        // The checksum alone won't do: it doesn't see missing zeros at a file's start.
        if (checksum_ != entry.checksum || size_ != entry.size)
        {
            Job().Log(L"%s : Local,Remote CRC(%u, %u)", entry.path, checksum_, entry.checksum);
            return ApplyResult::Mismatch;
        }
        return CommitPatchedFile(file_, path_, entry.time) ? ApplyResult::Applied : ApplyResult::Failed;
    }

private:
    File file_;
    const std::wstring& path_;
    uint32_t checksum_ = kChecksumSeed;
    uint64_t size_ = 0;
};

ApplyResult BuildFromDelta(const std::wstring& old_path, const std::wstring& delta_path, const std::wstring& new_path,
                           const FileListEntry& entry)
{
    File delta_file = File::Open(delta_path, File::Mode::Read);
    if (!delta_file)
        return FailOn(delta_path, L"Cannot open delta file! (%s) error code = %d", ErrorResult::OpenCompressed);

    File old_file = File::Open(old_path, File::Mode::Read);
    if (!old_file)
        return FailOn(old_path, L"Cannot open old file! (%s) error code = %d, %s", ErrorResult::OpenFile);

    PatchOutput output(File::Open(new_path, File::Mode::Create), new_path);
    if (!output)
        return FailOn(new_path, L"Cannot create new file! (%s) error code = %d, %s", ErrorResult::OpenFile);

    GzipReader delta(ReadFrom(delta_file));
    if (!RunDelta(delta, old_file, entry.size, [&](ByteView block) { return output.Write(block); }))
        return ApplyResult::Failed;
    return output.Finish(entry);
}

} // namespace

FileRecord ChoosePatchFile(ListVersion version, FileListEntry& entry, std::optional<uint32_t> local_checksum)
{
    // Before version 400, a base of 0 marks an empty place in the line.
    const bool by_checksum = version == ListVersion::V400;
    const auto delta = std::ranges::find_if(entry.deltas, [&](const DeltaInfo& offered) {
        return offered.base_checksum == local_checksum && (by_checksum || offered.base_checksum != 0);
    });

    if (delta == entry.deltas.end())
    {
        entry.kind = by_checksum ? PatchKind::WholeFileByChecksum : PatchKind::WholeFile;
        entry.delta_index = 0;
        entry.patch_name = PatchFileName(version, entry, entry.delta_index);
        return {entry.patch_name, entry.packed_checksum, entry.packed_size};
    }

    entry.kind = by_checksum ? PatchKind::DeltaByChecksum : PatchKind::Delta;
    entry.delta_index = static_cast<uint32_t>(delta - entry.deltas.begin()) + 1;
    entry.patch_name = PatchFileName(version, entry, entry.delta_index);
    return {entry.patch_name, delta->delta_checksum, delta->delta_size};
}

ApplyResult DecompressGzFile(const std::wstring& gz_path, const std::wstring& target, const FileListEntry& entry)
{
    File gz_file = File::Open(gz_path, File::Mode::Read);
    if (!gz_file)
        return FailOn(gz_path, L"Cannot open gzfile (%s) while Decompress! error code = %d",
                      ErrorResult::OpenCompressed);

    PatchOutput output(CreatePatchTarget(target), target);
    if (!output)
        return ApplyResult::Failed;

    GzipReader content(ReadFrom(gz_file));
    Bytes buffer(static_cast<size_t>(std::min<uint64_t>(entry.size, kFileBlockSize)));
    while (const auto wanted = static_cast<size_t>(std::min<uint64_t>(entry.size - output.Size(), buffer.size())))
    {
        if (!Job().ShouldContinue())
            return ApplyResult::Failed;

        const std::span block(buffer.data(), wanted);
        SetLastError(ERROR_SUCCESS);
        if (content.Read(block) != wanted)
            return FailOn(gz_path, L"Read error (%s) while Decompress! error code = %d", ErrorResult::ReadCompressed);
        if (!output.Write(block))
            return ApplyResult::Failed;
    }
    return output.Finish(entry);
}

ApplyResult ApplyDeltaFile(const std::wstring& target, const std::wstring& delta_path, const FileListEntry& entry)
{
    const std::wstring new_path = target + kDeltaOutputSuffix;
    // Also after a cancel: a half-built file is of no use, and the next run builds it again from the delta.
    ScopeExit discard([&] { RemoveFile(new_path); });

    if (const ApplyResult built = BuildFromDelta(target, delta_path, new_path, entry); built != ApplyResult::Applied)
        return built;

    MakeWritable(target);
    if (const Result<> moved = MoveFileWithRetry(new_path, target, Job().CancelEvent()); !moved)
    {
        SetLastError(moved.Why().detail);
        return FailOn(new_path, L"MoveFile : %s(%d)", ErrorResult::MoveFile);
    }

    discard.Dismiss();
    return ApplyResult::Applied;
}

std::optional<std::wstring> FindPatchTarget(NameGate* gate, const std::wstring& name)
{
    if (!gate)
        return std::nullopt;
    const Verdict<GatePath> target = gate->Admit(name);
    if (target)
        return target->Path();
    Job().Log(L"%s", target.Refusal().Describe(L"files.nfo"));
    Job().Fail(ErrorResult::BadList);
    return std::nullopt;
}

File CreatePatchTarget(const std::wstring& path)
{
    File file = CreateFileForWrite(path);
    if (!file && GetLastError() == ERROR_ACCESS_DENIED)
    {
        // Windows won't overwrite a read-only or hidden file, and the game could then never be patched.
        MakeWritable(path);
        file = CreateFileForWrite(path);
    }

    if (!file)
        FailOn(path, L"Cannot create file (%s) while Decompress! error code = %d, %s", ErrorResult::CreateFile);
    return file;
}

bool CommitPatchedFile(File& file, const std::wstring& path, const FILETIME& time)
{
    file.SetTimes(time, time, time);
    if (file.Close())
        return true;

    FailToWrite(path);
    RemoveFile(path);
    return false;
}

} // namespace qel
