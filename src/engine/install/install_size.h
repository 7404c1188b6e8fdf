#pragma once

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
    /// Waits for the server ten seconds at most.
    static InstallSizeInfo LoadFromUrl(uint32_t game_code, std::wstring_view location);
    static InstallSizeInfo LoadFromFile(uint32_t game_code, const std::wstring& path, uint32_t offset, uint32_t length);

    uint64_t download_bytes = 0;
    uint64_t required_bytes = 0;
};

} // namespace qel
