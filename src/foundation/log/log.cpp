#include "foundation/log/log.h"

#include "foundation/base/immortal.h"
#include "foundation/files/folders.h"
#include "foundation/log/win_log_file.h"
#include "foundation/security/security.h"
#include "foundation/text/path.h"

namespace qel {

CQELLog& CQELLog::GetInstance()
{
    static Immortal<CQELLog> log;
    return *log;
}

CQELLog::CQELLog() : path_(JoinPath(GetParentFolder(GetProgramPath()), kLogFileName)) {}

CQELLog::~CQELLog()
{
    Close();
}

void CQELLog::OpenDefault()
{
    Open(GetPath());
}

void CQELLog::Open(std::wstring_view path)
{
    const std::scoped_lock lock(mutex_);
    CloseWriter();
    writer_ = std::make_unique<WinLogFile>(std::wstring(path));
    path_ = writer_->GetPath();
}

void CQELLog::Close()
{
    const std::scoped_lock lock(mutex_);
    CloseWriter();
}

void CQELLog::PutLine(std::wstring_view text)
{
    const KeepLastError keep_error;
    const std::scoped_lock lock(mutex_);
    if (writer_)
        writer_->PutLine(text);
}

void CQELLog::PutText(std::wstring_view text)
{
    const KeepLastError keep_error;
    const std::scoped_lock lock(mutex_);
    if (writer_)
        writer_->PutText(text);
}

std::wstring CQELLog::GetLogText() const
{
    const std::scoped_lock lock(mutex_);
    return writer_ ? writer_->GetCopy() : std::wstring();
}

std::wstring CQELLog::GetPath() const
{
    const std::scoped_lock lock(mutex_);
    return path_;
}

void CQELLog::CloseWriter()
{
    if (!writer_)
        return;

    writer_.reset();

    // The next run may be another user's, who must be able to begin the file anew.
    CFileSecurity::GetInstance().ApplyToPath(path_);
}

} // namespace qel
