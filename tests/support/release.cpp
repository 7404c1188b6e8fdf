/*
 * Has the publisher pack a game tree from a temporary folder, and turns its JSON answer into a
 * `Release`.
 */
#include "support/release.h"

#include "support/sandbox.h"

namespace qel::test::sandbox {

Release PublishRelease(std::wstring_view path, const Tree& game, int list_version)
{
    constexpr uint64_t kSecondsBefore1970 = 11'644'473'600;
    constexpr uint64_t kTicksPerSecond = 10'000'000;

    const TempFolder folder;
    PutTree(folder.Path(), game);
    const JsonValue published =
        Call("publish_release", {{L"path", path}, {L"game", folder.Path()}, {L"version", list_version}});

    // FILETIME counts ticks of 100 ns from 1601: second 1 of 1970 becomes 11'644'473'601 *
    // 10'000'000, split into two 32-bit halves.
    const uint64_t ticks = (published[L"time"].AsUint64().value_or(0) + kSecondsBefore1970) * kTicksPerSecond;
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    return {published[L"url"].StringOrEmpty(), published[L"folder"].StringOrEmpty(), time};
}

} // namespace qel::test::sandbox
