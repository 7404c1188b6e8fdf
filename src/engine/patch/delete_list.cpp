#include "engine/patch/delete_list.h"

#include "engine/job/job_state.h"
#include "engine/patch/file_list.h"
#include "foundation/files/file_system.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/net/remote_file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/strings.h"

namespace qel {

void ProcessDeleteList(const std::wstring& location, const std::wstring& install_folder)
{
    // The lines of an error page would be taken for names.
    const std::wstring url = LocationUrl(location, L"delete-files.nfo2");
    const HttpBytes answer = HttpGetBytesEx(url, Job().Transfer());
    if (answer.status != http_status::kOk || answer.body.empty())
    {
        Job().Log(L"delete-files.nfo2 Download Fail - target : %s", url);
        return;
    }

    ApplyDeleteList(Utf8ToUtf16(answer.body), install_folder);
}

void ApplyDeleteList(std::wstring_view text, const std::wstring& install_folder)
{
    for (const std::wstring_view line : SplitNonEmpty(text, L"\r\n"))
    {
        const std::optional<std::wstring> path = JoinUntrusted(install_folder, line);
        if (path && IsFolder(*path))
            DeleteFolderTree(*path);
        else if (path)
            RemoveFile(*path);
    }
}

} // namespace qel
