#pragma once

#include "engine/download/download.h"

namespace qel {

class CHTTPDownloadStrategy;
class NameGate;

/// Fetches every file from the HTTP server: it asks for the file's size, transfers it through WinINet and, if that
/// fails, once more from scratch through WinHTTP. A complete file on disk is kept, and a partial one resumed.
class CServerDownload : public CQELDownload
{
public:
    /// An install logs each file that it fetched.
    explicit CServerDownload(JobKind job_kind) : job_kind_(job_kind) {}

    bool DownloadFiles(const std::wstring& base_url, const std::wstring& folder, const std::vector<FileRecord>& files,
                       const DownloadOptions& options) override;
    bool Download(CPatchDownInfo& info, const std::wstring& install_folder, const DownloadOptions& options) override;
    void Stop() override { traces_connections_ = false; }

private:
    struct Strategies;

    /// Runs `work` with the strategies for `base_url`, and keeps the statistics of it.
    template <typename Work>
    bool Transfer(const std::wstring& base_url, const DownloadOptions& options, Work work);

    bool DownloadRecord(Strategies& strategies, const FileRecord& record, const std::wstring& folder);
    /// `next` is the file that follows, whose requests are sent ahead while this one is written; null for none.
    static bool InflateIntoPlace(Strategies& strategies, FileListEntry& entry, const FileListEntry* next,
                                 NameGate& gate);

    /// A transfer that fails deletes the file, so that the next one starts from nothing.
    bool DownloadSingleFile(const FileRecord& record, const std::wstring& target, const std::wstring& url_path,
                            CHTTPDownloadStrategy& strategy);
    void LogConnectionInfo();

    JobKind job_kind_;
    bool traces_connections_ = true;
    std::wstring last_connections_;
};

} // namespace qel
