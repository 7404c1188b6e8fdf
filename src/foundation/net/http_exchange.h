#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/win32.h"

#include <memory>
#include <optional>
#include <string>

namespace qel {

/// One request and its answer on one of the HTTP stacks; private to the clients.
///
/// Neither stack has a safe way to interrupt a blocking call. So a cancelled client just lets go of its exchange, and
/// the call runs into its time-out on a pool thread. That is why an exchange owns all that its calls touch: the
/// request, the handles above it and the buffer.
class HttpExchange
{
public:
    virtual ~HttpExchange() = default;

    /// Blocks until the head of the answer is in. Gives a Windows error code, as `Read` does.
    virtual DWORD Send() = 0;

    /// Blocks until `buffer` is full or the body has ended.
    virtual DWORD Read(std::span<uint8_t> buffer, DWORD& size) = 0;

    // These are for after `Send`, and don't block.
    virtual bool IsHeadRequest() const = 0;
    virtual uint32_t Status() const = 0;
    virtual std::optional<std::wstring> Header(const wchar_t* name) const = 0;
    virtual std::optional<SYSTEMTIME> LastModified() const = 0;

    /// `Read` into the exchange's own buffer, which `Block` then shows.
    DWORD ReadBlock(size_t most)
    {
        if (most > capacity_)
        {
            buffer_ = std::make_unique_for_overwrite<uint8_t[]>(most);
            capacity_ = most;
        }
        return Read({buffer_.get(), most}, block_size_);
    }

    ByteView Block() const { return {buffer_.get(), block_size_}; }

    /// What the stack had to add about a failed read.
    const std::wstring& ResponseInfo() const { return response_info_; }

protected:
    /// Enough for any address that a server redirects to.
    static constexpr size_t kLongestHeader = 8 * kKiB;

    std::wstring response_info_;

private:
    std::unique_ptr<uint8_t[]> buffer_;
    size_t capacity_ = 0;
    DWORD block_size_ = 0;
};

} // namespace qel
