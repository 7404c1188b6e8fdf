#include "app/tasks/token_handover.h"

#include "foundation/base/random.h"
#include "foundation/files/file.h"
#include "foundation/files/file_system.h"
#include "foundation/security/security.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"

#include <sddl.h>

namespace qel {
namespace {

constexpr int kAttempts = 5;

/// Games read the number as the C runtime's `rand` gives it.
constexpr uint16_t kHighestNumber = 0x7FFF;

/// Empty when the process's token can't be read.
std::wstring GetUserSid()
{
    struct
    {
        TOKEN_USER user;
        BYTE sid[SECURITY_MAX_SID_SIZE];
    } information;

    UniqueHandle token;
    UniqueLocal<wchar_t*> text;
    DWORD size = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put()) ||
        !GetTokenInformation(token.Get(), TokenUser, &information, sizeof(information), &size) ||
        !ConvertSidToStringSidW(information.user.User.Sid, text.Put()))
        return {};
    return text.Get();
}

} // namespace

std::optional<std::wstring> WriteTokenHandoverFile(std::wstring_view token)
{
    SecurityAttributes owner_only(Format(L"D:P(A;;FA;;;%s)(A;;FA;;;BA)", GetUserSid()));
    const std::optional<std::wstring> data = GetLauncherDataFolder();
    if (!data || !owner_only.Get() || !CreateFolderPath(JoinPath(*data, L"Temp")))
        return std::nullopt;

    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        // Never a file that is there already: whoever made it chose who may read it.
        const uint32_t number = RandomUint32() & kHighestNumber;
        const std::wstring path = JoinPath(*data, L"Temp", Format(L"%d.mp", number));
        File file(UniqueHandle(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, owner_only.Get(), CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr)));
        if (file.Write(AsBytes(WideToAnsi(token))) && file.Close())
            return Format(L"MPF:%d", number);
    }
    return std::nullopt;
}

} // namespace qel
