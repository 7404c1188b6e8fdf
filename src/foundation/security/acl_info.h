#pragma once

#include "foundation/base/bytes.h"

#include <string>
#include <vector>

namespace qel {

/// A file's access list in words, for the log when a game won't start.
class CACLInfo
{
public:
    explicit CACLInfo(std::wstring path) : path_(std::move(path)) {}

    /// Reads the list. Problems are appended to `report`, a line each.
    bool Load(std::wstring& report);

    /// Appends a line for each entry whose account is known, the last entry first: "Allowed to: DOMAIN\name [RWX]".
    void Print(std::wstring& report) const;

private:
    struct Entry
    {
        Bytes sid;
        uint32_t rights = 0;
        bool allowed = false;
    };

    std::wstring path_;
    std::vector<Entry> entries_;
};

} // namespace qel
