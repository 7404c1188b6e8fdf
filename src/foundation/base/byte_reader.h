#pragma once

#include "foundation/base/bytes.h"

namespace qel {

/// Reads fields from bytes that came from a file or a peer, and never beyond them.
/// The first read that doesn't fit fails the reader for good: it and all later reads give zero or nothing, so a parser
/// can read a whole record and then ask `Ok` once.
class ByteReader
{
public:
    explicit ByteReader(ByteView bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    size_t Position() const { return position_; }
    size_t Remaining() const { return ok_ ? bytes_.size() - position_ : 0; }

    /// For a field that fits but makes no sense.
    void Fail() { ok_ = false; }

    /// Ask before making room for `count` items: fails the reader unless that many can still follow.
    bool Expect(uint64_t count, size_t least_item_size = 1)
    {
        if (count > Remaining() / least_item_size)
            Fail();
        return ok_;
    }

    ByteView Take(uint64_t size)
    {
        if (!Expect(size))
            return {};

        const ByteView taken = bytes_.subspan(position_, static_cast<size_t>(size));
        position_ += taken.size();
        return taken;
    }

    void Skip(uint64_t size) { Take(size); }

    void Seek(uint64_t position)
    {
        if (position > bytes_.size())
            Fail();
        else
            position_ = static_cast<size_t>(position);
    }

    template <std::integral T>
    T LittleEndian()
    {
        const ByteView field = Take(sizeof(T));
        uint64_t value = 0;
        for (size_t i = field.size(); i-- > 0;)
            value = value << 8 | field[i];
        return static_cast<T>(value);
    }

    template <std::integral T>
    T BigEndian()
    {
        uint64_t value = 0;
        for (const uint8_t byte : Take(sizeof(T)))
            value = value << 8 | byte;
        return static_cast<T>(value);
    }

private:
    ByteView bytes_;
    size_t position_ = 0;
    bool ok_ = true;
};

} // namespace qel
