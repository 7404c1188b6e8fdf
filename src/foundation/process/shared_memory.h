#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/unique.h"

#include <string>

namespace qel {

/// A named section through which two processes of one logon pass a message and its reply. It has no lock: its users
/// take turns.
class SharedMemory
{
public:
    static constexpr size_t kReplyOffset = 1024;

    explicit SharedMemory(size_t size) : size_(size) {}

    /// `name` is given without its "Local\". Creating a section that exists opens it.
    bool Create(std::wstring_view name);
    bool Open(std::wstring_view name);
    void Close() { mapping_.Reset(); }
    bool IsOpen() const { return static_cast<bool>(mapping_); }

    /// Copies `bytes` to `offset`, and adds no terminator. False, with nothing written, when they don't fit.
    bool Write(ByteView bytes, size_t offset = 0);

    /// The bytes from `offset` up to the first zero or the section's end; empty when it can't be read.
    std::string ReadText(size_t offset) const;
    std::string ReadReply() const { return ReadText(kReplyOffset); }

private:
    UniqueHandle mapping_;
    size_t size_;
};

} // namespace qel
