#include "foundation/files/safe_replace.h"

#include "foundation/base/last_error.h"
#include "foundation/files/file_system.h"
#include "foundation/security/security.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"

#include <atomic>

namespace qel {
namespace {

/// The name is short, and not the target's with more added, so that it fits wherever the target's own path does.
std::wstring ChooseStagingPath(const std::wstring& target)
{
    static std::atomic<uint32_t> count;
    const std::wstring folder = target.substr(0, target.size() - GetFileName(target).size());
    return Format(L"%s~%x-%x.tmp", folder, GetCurrentProcessId(), ++count);
}

} // namespace

StagedFile::StagedFile(std::wstring target) : target_(std::move(target)), path_(ChooseStagingPath(target_)) {}

StagedFile::~StagedFile()
{
    if (committed_)
        return;

    const KeepLastError keep_error;
    file_.Close();
    RemoveFile(path_);
}

Result<> StagedFile::Create()
{
    return Create(CFileSecurity::GetInstance().Attributes());
}

Result<> StagedFile::Create(SECURITY_ATTRIBUTES* security)
{
    file_ = {};
    if (!CreateParentFoldersSecure(path_))
        return Failure::FromLastError(L"CreateDirectory");

    file_ = File::Open(path_, File::Mode::Create, security);
    if (!file_)
        return Failure::FromLastError(L"CreateFile");
    return {};
}

Result<> StagedFile::Commit()
{
    // Without the flush, a power cut could leave the new name on a file whose data never reached the disk.
    if (file_ && !(file_.Flush() && file_.Close()))
        return Failure::FromLastError(L"WriteFile");
    if (!FileExists(path_))
        return Failure{L"MoveFile", ERROR_FILE_NOT_FOUND};

    MakeWritable(target_);
    Result<> moved = MoveFileWithRetry(path_, target_);
    committed_ = static_cast<bool>(moved);
    return moved;
}

Result<> SafeReplaceFile(const std::wstring& path, ByteView bytes)
{
    return SafeReplaceFile(path, bytes, CFileSecurity::GetInstance().Attributes());
}

Result<> SafeReplaceFile(const std::wstring& path, ByteView bytes, SECURITY_ATTRIBUTES* security)
{
    StagedFile staged(path);
    if (Result<> created = staged.Create(security); !created)
        return created;
    if (!staged.Content().Write(bytes))
        return Failure::FromLastError(L"WriteFile");
    return staged.Commit();
}

} // namespace qel
