#pragma once

#include "foundation/base/pending.h"

#include <cstdint>
#include <string>

namespace qel {

/// What a package's list says about sizes. All zero for a text that isn't an "NFO300" list.
struct SizeList
{
    /// Of the unpacked game, when the header gives it.
    uint64_t header_bytes = 0;

    /// Of the package's parts together.
    uint64_t sum_bytes = 0;
};

SizeList ParseSizeList(std::wstring_view text);

/// The list at `location`; for the address of any other file, that file's size as the sum.
SizeList ReadSizeListFromUrl(std::wstring_view location);
SizeList ReadSizeListFromFile(const std::wstring& path, uint32_t offset, uint32_t length);

/// How many times the size of its package a game takes on disk, for a list that doesn't say.
double GetInstallSizeFactor(uint32_t game_code);

/// The disk space to ask for, for files of `unpacked_bytes` in all.
uint64_t WithSpaceMargin(uint64_t unpacked_bytes);

/// What an install downloads, and the room that it needs. Zero when the sizes can't be had.
struct InstallSizeInfo
{
    static InstallSizeInfo LoadFromFile(uint32_t game_code, const std::wstring& path, uint32_t offset, uint32_t length);

    uint64_t download_bytes = 0;
    uint64_t required_bytes = 0;
};

/// An install's sizes as the server is still to give them, while the player already chooses the folders: the
/// folders' window takes them when they come. Past a silence of ten seconds they count as unknown, as when the server
/// can't be asked. Copies share them.
class SizesToCome
{
public:
    /// Sizes that are known from the start.
    SizesToCome() : SizesToCome(InstallSizeInfo{}) {}
    explicit SizesToCome(InstallSizeInfo known);

    /// The sizes that `sizes_of` finds in the result of `pending`, once it has come.
    template <typename Result>
    SizesToCome(Pending<Result> pending, std::function<InstallSizeInfo(const Result&)> sizes_of)
        : peek_([pending, sizes_of = std::move(sizes_of)]() -> std::optional<InstallSizeInfo> {
              const std::optional<Result> result = pending.Peek();
              return result ? std::optional(sizes_of(*result)) : std::nullopt;
          }),
          ready_(pending.ReadyEvent()), deadline_(GetTickCount64() + kLongestSilence.count())
    {
    }

    /// The list's sizes at `location`, asked for on a thread of their own.
    static SizesToCome FetchFromUrl(uint32_t game_code, std::wstring_view location);

    /// The sizes once they have come, or the unknown ones once the server has been silent too long. Empty meanwhile.
    std::optional<InstallSizeInfo> Settled() const;

    /// Waits until they are settled. Empty when `cancel` is set first.
    std::optional<InstallSizeInfo> WaitSettled(HANDLE cancel) const;

private:
    /// How long the player is kept from going ahead by a server that doesn't answer.
    static constexpr Milliseconds kLongestSilence = 10s;

    std::function<std::optional<InstallSizeInfo>()> peek_; ///< Holds the pending result, and so `ready_`.
    HANDLE ready_ = nullptr;
    uint64_t deadline_ = 0; ///< In the ticks of `GetTickCount64`.
};

} // namespace qel
