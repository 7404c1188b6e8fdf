/*
 * Keeps the last few launches in a small file and tells when the same one has been repeated in
 * quick succession. `Record` adds a launch and `IsRepeatedExecution` looks for the pattern; each
 * holds the same lock from reading the file to changing it, so that two launchers can't overwrite
 * each other's records. Finding the pattern deletes the file, so a repeat is reported once and
 * five new launches are needed for the next.
 */
#include "app/run_history.h"

#include "foundation/base/byte_reader.h"
#include "foundation/files/file_system.h"
#include "foundation/files/safe_replace.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"

#include <algorithm>

namespace qel {
namespace {

constexpr size_t kMostLaunches = 5;
// The 8 bytes of the time and three fields of 4 bytes, as `Save` writes them. The struct in memory
// may be larger through padding, so its size can't stand in for this.
constexpr size_t kRecordSize = 20;
constexpr uint32_t kSameLaunchMs = 5'000;
constexpr uint32_t kPatternMs = 180'000;

struct Launch
{
    uint64_t time;
    // From `GetTickCount`, which starts again at a reboot, so launches on either side of one don't
    // form a pattern.
    uint32_t tick;
    uint32_t game_code;
    uint32_t serial_number;
};

std::wstring GetHistoryFilePath()
{
    const std::optional<std::wstring> folder = GetLauncherDataFolder();
    return folder ? JoinPath(*folder, L"history.dat") : std::wstring();
}

/// A file that is no history is deleted; we never write more than five launches.
std::vector<Launch> Load(const std::wstring& path)
{
    const std::optional<Bytes> file = ReadWholeFile(path, kMostLaunches * kRecordSize);
    if (!file || file->empty() || file->size() % kRecordSize != 0)
    {
        RemoveFile(path);
        return {};
    }

    std::vector<Launch> launches;
    // A braced list is evaluated from left to right, so the reads follow the order in which `Save`
    // writes the fields.
    for (ByteReader reader(*file); reader.Remaining() > 0;)
        launches.push_back({reader.LittleEndian<uint64_t>(), reader.LittleEndian<uint32_t>(),
                            reader.LittleEndian<uint32_t>(), reader.LittleEndian<uint32_t>()});
    return launches;
}

bool Save(const std::wstring& path, const std::vector<Launch>& launches)
{
    Bytes file;
    for (const Launch& launch : launches)
    {
        AppendLittleEndian(file, launch.time);
        for (const uint32_t field : {launch.tick, launch.game_code, launch.serial_number})
            AppendLittleEndian(file, field);
    }
    return !path.empty() && SafeReplaceFile(path, file);
}

bool HasFiveSimilarRecords(const std::vector<Launch>& launches)
{
    // True for two neighbours that don't fit together. The times and ticks must both rise
    // strictly, so a clock that was set back ends the pattern.
    const auto breaks_pattern = [](const Launch& earlier, const Launch& later) {
        return later.game_code != earlier.game_code || later.serial_number != earlier.serial_number ||
               later.time <= earlier.time || later.tick <= earlier.tick;
    };
    return launches.size() == kMostLaunches && std::ranges::adjacent_find(launches, breaks_pattern) == launches.end();
}

} // namespace

void CExecutePattern::Record(uint32_t game_code, uint64_t launch_time, uint32_t serial_number)
{
    const CInterProcLock::Holder holder(lock_);
    if (!holder.IsOwned())
        return;

    const std::wstring path = GetHistoryFilePath();
    std::vector<Launch> launches = Load(path);
    // Only the newest record is compared: the same game 4,000 ms later is dropped as one launch.
    // The subtraction is unsigned, so a launch time before the recorded one gives a huge
    // difference and is recorded.
    if (!launches.empty() && launches.back().game_code == game_code &&
        launch_time - launches.back().time < kSameLaunchMs)
        return;

    if (launches.size() == kMostLaunches)
        launches.erase(launches.begin());
    launches.push_back({launch_time, GetTickCount(), game_code, serial_number});
    Save(path, launches);
}

bool CExecutePattern::IsRepeatedExecution()
{
    const CInterProcLock::Holder holder(lock_);
    if (!holder.IsOwned())
        return false;

    const std::wstring path = GetHistoryFilePath();
    const std::vector<Launch> launches = Load(path);
    // The count is checked first, since `front` and `back` need a launch to be there. Five
    // launches 40 seconds apart span 160,000 ms and count as repeated; at 45 seconds they reach
    // 180,000 ms and don't.
    if (!HasFiveSimilarRecords(launches) || launches.back().time - launches.front().time >= kPatternMs ||
        launches.back().tick - launches.front().tick >= kPatternMs)
        return false;

    RemoveFile(path);
    return true;
}

} // namespace qel
