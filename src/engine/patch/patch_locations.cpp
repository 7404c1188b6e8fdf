#include "engine/patch/patch_locations.h"

#include "engine/lists/file_list.h"
#include "foundation/net/remote_file.h"
#include "foundation/text/strings.h"

#include <shlwapi.h>

namespace qel {
namespace {

constexpr std::wstring_view kSeparator = L";";

} // namespace

bool HasSeveralLocations(std::wstring_view locations)
{
    return locations.find(kSeparator) != locations.npos;
}

std::vector<std::wstring> SplitPatchUrls(std::wstring_view locations, const TransferOptions& options)
{
    std::vector<std::wstring> usable;
    for (const std::wstring_view token : SplitNonEmpty(Trim(locations), kSeparator))
    {
        std::wstring location(Trim(token));
        if (!PathIsURLW(location.c_str()) || !IsUrlAvailable(LocationUrl(location, kFileListName), options))
            break;
        usable.push_back(std::move(location));
    }
    return usable;
}

} // namespace qel
