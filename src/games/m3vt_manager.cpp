#include "games/m3vt_manager.h"

#include "foundation/base/immortal.h"
#include "foundation/files/file.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/files/safe_replace.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"

#include <bit>

namespace qel {
namespace {

using FileTimeTicks = std::chrono::duration<uint64_t, std::ratio<1, 10'000'000>>;

constexpr FileTimeTicks kFileLifetime = 3h;

} // namespace

CM3VTManager& CM3VTManager::GetInstance()
{
    static Immortal<CM3VTManager> instance;
    return *instance;
}

void CM3VTManager::Init(const std::optional<std::wstring>& value)
{
    if (value)
    {
        value_ = *value;
        CQELLogReporter::GetInstance().SetHandOffValue(value_);
    }

    if (const std::optional<std::wstring> folder = GetQELDataFolder(LoadString(Text::CompanyName), IfMissing::Leave))
        path_ = JoinPath(*folder, L"M3VT");
    if (IsExpired())
        RemoveFile(path_);
}

bool CM3VTManager::IsExpired() const
{
    if (!FileExists(path_))
        return false;

    const std::optional<FILETIME> written = File::Open(path_, File::Mode::Read).LastWriteTime();
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);

    // The age of a file from the future wraps around, so that it too has expired.
    return !written || FileTimeTicks(std::bit_cast<uint64_t>(now) - std::bit_cast<uint64_t>(*written)) > kFileLifetime;
}

bool CM3VTManager::Write() const
{
    return !value_.empty() && !path_.empty() && SafeReplaceFile(path_, AsBytes(WideToAnsi(value_)));
}

} // namespace qel
