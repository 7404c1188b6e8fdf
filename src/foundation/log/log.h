#pragma once

#include "foundation/base/last_error.h"
#include "foundation/base/lock.h"
#include "foundation/text/format.h"

#include <memory>
#include <string>

namespace qel {

class WinLogFile;

/// The log's name beside the program that writes it.
constexpr wchar_t kLogFileName[] = L"QEL.log";

/// Somewhere to write log lines. Components that are handed one never own it.
class BaseLogFile
{
public:
    virtual ~BaseLogFile() = default;

    /// One line, behind the local time.
    template <typename... Arguments>
    void WriteLine(std::wstring_view format, const Arguments&... arguments)
    {
        PutLine(Format(format, arguments...));
    }

    /// The text alone, without time or line end.
    template <typename... Arguments>
    void WriteText(std::wstring_view format, const Arguments&... arguments)
    {
        PutText(Format(format, arguments...));
    }

    /// The same for text that is already formatted.
    virtual void PutLine(std::wstring_view text) = 0;
    virtual void PutText(std::wstring_view text) = 0;
};

/// The log of this run, for any thread. It is itself the sink that other components keep: it lives as long as the
/// process, and drops what is written while it is closed.
class CQELLog final : public BaseLogFile
{
public:
    static constexpr size_t kMaxMessageLength = 4095;

    static CQELLog& GetInstance();

    CQELLog();
    ~CQELLog() override;

    /// Closes the log and begins it anew at `GetPath`, which at first is "QEL.log" beside the running program.
    void OpenDefault();

    /// The same at another path; ".log" is added unless it ends so.
    void Open(std::wstring_view path);

    void Close();

    /// One line, cut at `kMaxMessageLength`. Pass free text as an argument, never as the format.
    template <typename... Arguments>
    void Write(std::wstring_view format, const Arguments&... arguments)
    {
        PutLine(Format(format, arguments...).substr(0, kMaxMessageLength));
    }

    void PutLine(std::wstring_view text) override;
    void PutText(std::wstring_view text) override;

    /// The first 10,239 characters of the open log; empty while it is closed. A copy, since another thread may close
    /// the log while a report still reads it.
    std::wstring GetLogText() const;

    /// Where the log is, or was last, written.
    std::wstring GetPath() const;

private:
    void CloseWriter();

    mutable Mutex mutex_; ///< Not recursive: nothing done while it is held writes to the log.
    std::wstring path_;
    std::unique_ptr<WinLogFile> writer_; ///< Null while the log is closed.
};

/// Writes a line to the log of this run, and leaves the thread's last error as it was.
template <typename... Arguments>
void Log(std::wstring_view format, const Arguments&... arguments)
{
    const KeepLastError keep_error;
    CQELLog::GetInstance().Write(format, arguments...);
}

} // namespace qel
