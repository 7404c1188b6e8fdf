#pragma once

#include "engine/download/download.h"
#include "engine/download/download_strategy.h"
#include "foundation/net/http_client.h"

namespace qel {

/// The first choice for every file. It keeps its connection, resumes partial files, and picks up a broken transfer
/// where it broke.
class CWinInetStrategy : public CHTTPDownloadStrategy
{
public:
    /// A failure of these two becomes the job's error, and makes the later requests fail.
    bool Initialize(const DownloadOptions& options);
    bool Connect(const std::wstring& base_url);

    /// What `CheckValidRemoteFile` may ask for in the same blocking call as its HEAD request.
    enum class Prefetch
    {
        Nothing,
        WholeFile, ///< for a `DownloadAndInflate` that follows
    };

    /// True when the server has the file, and with the expected size.
    bool CheckValidRemoteFile(const std::wstring& path, uint64_t expected_size, Prefetch prefetch = Prefetch::Nothing);

    /// Sends the requests of `CheckValidRemoteFile(path, ..., Prefetch::WholeFile)` on their way now, so that the
    /// next small file travels while the caller writes this one; that check then takes their answer.
    void SendAhead(const std::wstring& path) { client_.HeadThenGetAhead(path); }

    /// Whether the last transfer failed because the file that it got is not the one whose head was checked: the
    /// server's file was replaced in between, which no other way of asking mends.
    bool FoundReplacedFile() const { return found_replaced_; }

    bool DownloadFile(File& file, const std::wstring& path, const DownloadTarget& target,
                      DownloadPosition& position) override;
    std::optional<uint32_t> DownloadAndInflate(File& file, const std::wstring& path,
                                               const FileListEntry& entry) override;

private:
    /// Repeats a request that times out or finds no server. `step` names it in the log.
    template <typename Request>
    bool SendPatiently(const std::wstring& path, const wchar_t* step, Request request);

    bool HTTPOpenFile(const std::wstring& path, uint64_t offset);
    bool HTTPDownloadFile(File& file, const std::wstring& path, const DownloadTarget& target,
                          DownloadPosition& position);

    /// The bytes of the open file that follow its first `offset`; none at its end. Empty on failure and on cancel.
    std::optional<ByteView> ReadOrReopen(const std::wstring& path, uint64_t offset);

    bool FailOnEmptyBody(const std::wstring& path) const;

    /// False, with the job's error set, when the open answer for the whole of `path` tells another length or time
    /// than its head. A range, and what the client made of an answer that ignored it, tell only their own length.
    bool IsFileOfItsHead(const std::wstring& path);

    /// Logs `format` with `subject` and the client's last response, error and error text, unless the job is cancelled.
    void LogFailure(std::wstring_view format, const std::wstring& subject) const;

    /// What the last head that `CheckValidRemoteFile` asked for said of its file.
    struct Head
    {
        std::wstring path;
        std::optional<uint64_t> length;
        std::optional<SYSTEMTIME> last_modified;
    };

    CHTTPClient client_;
    InflatingWriter writer_;
    bool check_local_files_ = false;
    Head head_;
    bool found_replaced_ = false;
};

} // namespace qel
