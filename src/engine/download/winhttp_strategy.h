#pragma once

#include "engine/download/download_strategy.h"

namespace qel {

/// The fallback, on the other HTTP stack: a new session for each transfer, always from the file's first byte.
class CWinHTTPStrategy : public CHTTPDownloadStrategy
{
public:
    explicit CWinHTTPStrategy(std::wstring base_url) : base_url_(std::move(base_url)) {}

    bool DownloadFile(File& file, const std::wstring& path, const DownloadTarget& target,
                      DownloadPosition& position) override;
    std::optional<uint32_t> DownloadAndInflate(File& file, const std::wstring& path,
                                               const FileListEntry& entry) override;

private:
    std::wstring base_url_;
};

} // namespace qel
