#include "engine/manifest/rfm_file_writer.h"

#include "engine/job/job_state.h"
#include "engine/manifest/object_delta.h"
#include "foundation/codec/sha1.h"
#include "foundation/files/file_system.h"
#include "foundation/text/display.h"
#include "foundation/text/strings.h"
#include "games/name_gate.h"

namespace qel {
namespace {

/// Logs the thread's last error by `format`, and fails the job with it.
bool FailWithLastError(ErrorResult code, std::wstring_view format, const std::wstring& subject)
{
    const DWORD error = GetLastError();
    Job().Log(format, subject, Trim(GetSystemErrorText(error)));
    return Job().Fail(code, error);
}

bool FailToWrite(const std::wstring& subject)
{
    return FailWithLastError(ErrorResult::WriteFile, L"%s write fail : %s", subject);
}

/// A file written beside its place may reach another when it moves in, by an alias of that one's.
bool ReachesAnotherFile(const RFMFileRoute& route)
{
    const std::wstring& name = route.target->name;
    const std::wstring_view folder = std::wstring_view(route.path).substr(0, route.path.size() - name.size());
    const std::optional<NameRefusal> refusal = NameGate::JudgeAgain(TrimRight(folder, L"\\"), name);
    if (!refusal)
        return false;

    Job().Log(L"%s", refusal->Describe(L"The manifest"));
    Job().Fail(ErrorResult::BadList);
    return true;
}

bool MoveIntoPlace(const std::wstring& path)
{
    const Result<> moved = MoveFileWithRetry(path + kWholeSuffix, path, Job().CancelEvent());
    if (moved)
        return true;

    Job().Log(L"%s rename fail : %d", path, moved.Why().detail);
    return Job().Fail(ErrorResult::MoveFile, moved.Why().detail);
}

} // namespace

std::optional<ByteView> RFMObjectInflater::Inflate(ByteView packed, const std::wstring& expected_hash, Bytes& room)
{
    inflater_.Reset(kObjectSize);
    if (inflater_.Status() == InflateStatus::Unready)
    {
        Job().Log(L"%s : inflateInit fail(%d)", expected_hash, inflater_.ZlibError());
        Job().Fail(ErrorResult::InflateObject);
        return std::nullopt;
    }

    room.resize(kObjectSize);
    const ByteView object(room.data(), inflater_.Step(packed, room));
    if (!inflater_.Finished())
    {
        Job().Log(L"%s : inflate fail(%d)", expected_hash, inflater_.ZlibError());
        Job().Fail(ErrorResult::InflateObject);
        return std::nullopt;
    }

    if (const std::wstring hash = Sha1Hex(object); hash != expected_hash)
    {
        Job().Log(L"Hash is different : local(%s), live(%s)", hash, expected_hash);
        Job().Fail(ErrorResult::HashMismatch);
        return std::nullopt;
    }
    return object;
}

bool RFMFileWriter::Start(const RFMFileRoute& route, uint64_t kept_size)
{
    const std::wstring path = route.TemporaryPath();
    file_ = kept_size == 0 ? CreateFileForWrite(path) : File::Open(path, File::Mode::Update);
    if (!file_ || (kept_size != 0 && !file_.Truncate(kept_size)))
        return FailWithLastError(ErrorResult::OpenFile, L"%s open fail : %s", path);
    return true;
}

bool RFMFileWriter::Write(ByteView content, const std::wstring& hash)
{
    return file_.Write(content) || FailToWrite(hash);
}

RFMFileWriter::Written RFMFileWriter::Finish(const RFMFileRoute& route)
{
    if (!CloseTemporaryFile(route))
        return Written::Failed;

    if (route.IsDelta())
    {
        const std::wstring output = route.path + kWholeSuffix;
        if (!ApplyObjectDelta(route.path, route.TemporaryPath(), output, *route.target))
        {
            Job().Log(L"%s ApplyDelta fail", route.path);
            RemoveFile(output);
            return Written::DeltaRejected;
        }
        RemoveFile(route.TemporaryPath());
    }
    if (ReachesAnotherFile(route))
    {
        RemoveFile(route.path + kWholeSuffix);
        return Written::Failed;
    }
    return MoveIntoPlace(route.path) ? Written::InPlace : Written::Failed;
}

bool RFMFileWriter::CloseTemporaryFile(const RFMFileRoute& route)
{
    const std::optional<uint64_t> size = file_.Size();
    if (!size || !file_.Close())
        return FailToWrite(route.path);
    if (route.IsDelta() || *size == route.target->size)
        return true;

    Job().Log(L"%s size is different : local(%I64u), live(%I64u)", route.path, *size, route.target->size);
    return Job().Fail(ErrorResult::SizeMismatch);
}

void RemoveTemporaryFiles(const std::wstring& path)
{
    RemoveFile(path + kWholeSuffix);
    RemoveFile(path + kDeltaSuffix);
}

} // namespace qel
