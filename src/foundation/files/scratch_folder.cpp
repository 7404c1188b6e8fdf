#include "foundation/files/scratch_folder.h"

#include "foundation/base/last_error.h"
#include "foundation/base/random.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"

namespace qel {

ScratchFolder::ScratchFolder() : ScratchFolder(GetTempFolder().value_or(std::wstring())) {}

ScratchFolder::ScratchFolder(const std::wstring& parent)
{
    if (!CreateFolderPath(parent))
        return;

    std::wstring path = JoinPath(GetFullPath(parent), Format(L"QEL%08X%08X", RandomUint32(), RandomUint32()));
    if (CreateDirectoryW(path.c_str(), nullptr))
        path_ = std::move(path);
}

ScratchFolder::~ScratchFolder()
{
    const KeepLastError keep;
    if (*this)
        DeleteFolderTree(path_);
}

} // namespace qel
