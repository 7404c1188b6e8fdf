#include "engine/download/download.h"

#include "engine/download/grid_download.h"
#include "engine/download/server_download.h"

namespace qel {

std::unique_ptr<CQELDownload> CQELDownload::Create(JobKind kind, const PatchParams& params)
{
    Job().Log(L"Use Grid Download : %s", params.download_type == DownloadType::Server ? L"FALSE" : L"TRUE");
    if (params.download_type != DownloadType::Server)
        return std::make_unique<CGridDownload>(params.game_id);
    return std::make_unique<CServerDownload>(kind);
}

} // namespace qel
