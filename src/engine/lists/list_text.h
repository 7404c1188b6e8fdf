#pragma once

// The grammar that file lists and package lists share: a header "NFO<number>", then lines of quoted fields.

#include <cstdint>
#include <string_view>

namespace qel {

/// Cuts the next line that isn't empty off the front of `text`. Empty at the end.
std::wstring_view TakeListLine(std::wstring_view& text);

/// The number after "NFO", in any letter case. 0 when `line` is no header.
int32_t ParseListHeader(std::wstring_view line);

/// The fields of one line, which any run of quotes and commas separates. Reading past the last one gives nothing or
/// zero and fails the line for good, so a parser can read a whole record and then ask `Ok` once.
class ListFields
{
public:
    explicit ListFields(std::wstring_view line) : rest_(line) {}

    bool Ok() const { return ok_; }

    std::wstring_view Text();

    /// Written signed, so "-1" has all bits set; clamped to the signed range.
    uint32_t Number32();

    /// Clamped to the signed range. A negative value keeps its lower 32 bits.
    uint64_t Number64();

private:
    std::wstring_view rest_;
    bool ok_ = true;
};

} // namespace qel
