#pragma once

#include "foundation/base/win32.h"
#include "support/files.h"

namespace qel::test::sandbox {

struct Release
{
    /// The patch location.
    std::wstring url;

    /// What is served there; changes to it show at once.
    std::wstring folder;

    /// Of the list and of all its files. Each release is late enough for the update check to notice it.
    FILETIME time{};
};

/// Packs `game` and serves it at `path`, with deltas from the earlier releases there and a delete list of what they
/// had and it hasn't. Files are listed in the order of their names.
Release PublishRelease(std::wstring_view path, const Tree& game, int list_version = 400);

} // namespace qel::test::sandbox
