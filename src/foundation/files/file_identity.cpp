#include "foundation/files/file_identity.h"

#include "foundation/text/path.h"
#include "foundation/text/strings.h"

namespace qel {

UniqueHandle OpenForAttributes(const std::wstring& path)
{
    return UniqueHandle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::optional<FileIdentity> IdentifyFile(const std::wstring& path)
{
    return IdentifyOpenFile(OpenForAttributes(path).Get());
}

std::optional<FileIdentity> IdentifyOpenFile(HANDLE file)
{
    // File systems that don't number their files give them all the index 0.
    BY_HANDLE_FILE_INFORMATION record;
    if (!GetFileInformationByHandle(file, &record) || !(record.nFileIndexHigh | record.nFileIndexLow))
        return std::nullopt;
    return FileIdentity{record.dwVolumeSerialNumber, record.nFileIndexHigh, record.nFileIndexLow};
}

bool IsSameFile(const std::wstring& first, const std::wstring& second)
{
    if (const std::optional<FileIdentity> identity = IdentifyFile(first))
        return identity == IdentifyFile(second);
    return EqualsNoCase(NormalizePath(first), NormalizePath(second));
}

} // namespace qel
