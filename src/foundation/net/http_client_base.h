#pragma once

#include "foundation/base/bytes.h"
#include "foundation/net/transfer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qel {

class HttpExchange;

/// A whole answer, whatever its status: an error status is the server's answer, not a failure to get one.
struct HttpAnswer
{
    uint32_t status = 0;
    Bytes body; ///< With an error status it is the error page.

    /// Of this answer, in UTC, as the server gave it.
    std::optional<SYSTEMTIME> last_modified{};

    /// The length that the body was counted against. Without one, neither stack tells a body that was cut short (a
    /// chunked one without its last chunk, or one whose connection closed early) from a whole one.
    std::optional<uint64_t> length{};

    /// As the server named it, or empty.
    std::wstring content_type{};

    /// Whether the server says that this is a page for a browser.
    bool IsWebPage() const;

    /// The body up to its first zero byte, as it came: the text of an answer in UTF-8.
    std::string_view Utf8Text() const;

    /// `Utf8Text` decoded.
    std::wstring Text() const;
};

/// Whether a Content-Type names a page for a browser, such as the sign-in page that a network shows in place of
/// whatever was asked for.
bool IsWebPageType(std::wstring_view content_type);

/// What the clients of both HTTP stacks share: the answer to the current request, cancelling, and the last error.
/// A client belongs to one thread at a time, and its calls block that thread.
class HttpClientBase
{
public:
    static constexpr size_t kLargeBlock = kMiB;

    /// A body of at most this size is read with its head, in the same blocking call. A cancellable client hands each
    /// such call to a pool thread, and on an idle machine the trip costs a small file more than its transfer.
    static constexpr size_t kLargestReadAhead = 256 * kKiB;

    /// A request that had no answer in time, as `LastError` gives it; both stacks use this number.
    static constexpr DWORD kErrorTimeout = 12002;

    HttpClientBase(const HttpClientBase&) = delete;
    HttpClientBase& operator=(const HttpClientBase&) = delete;

    /// Holds from the next request on.
    void SetOptions(const TransferOptions& options) { options_ = options; }

    /// Of the last answer, also after its request was closed; 0 when the last request got none.
    uint32_t QueryStatusCode() const { return head_.status; }

    /// The size of the body as the server announced it; of a ranged request, the size of the rest.
    std::optional<uint64_t> QueryContentLength() const { return head_.content_length; }

    /// In UTC, as the server gave it.
    std::optional<SYSTEMTIME> QueryLastModified() const { return head_.last_modified; }

    /// Empty when the server named none.
    const std::wstring& QueryContentType() const { return head_.content_type; }

    /// The last answer, with `body`.
    HttpAnswer Answer(Bytes body) const;

    /// The next bytes of the body, at most `most`, valid until the next call on this client; no bytes at its end.
    /// Empty when the read fails or the body ends short of its announced size; the request is then closed.
    std::optional<ByteView> Read(size_t most = kLargeBlock);

    /// The rest of the body. Empty when a read fails or the body is longer than `max_size`.
    /// The memory of `storage` is used for it, which spares a loop over large bodies a page fault for every page.
    /// It is one blocking call, however many blocks the body comes in.
    std::optional<Bytes> ReadAll(size_t max_size = kLargestBodyInMemory, Bytes storage = {});

    /// A new request does this too. The connection stays for the next one if the body was read to its end.
    void CloseRequest();

    /// Why the last failed call failed: a Windows, WinINet or WinHTTP code, and its text.
    DWORD LastError() const { return last_error_; }
    const std::wstring& ErrorText() const { return error_text_; }

    /// What the server had to add about the last failed read; mostly empty.
    const std::wstring& ResponseInfoText() const { return response_info_; }

protected:
    HttpClientBase() = default;
    ~HttpClientBase() = default;

    /// In milliseconds, as the stacks take it.
    DWORD Timeout() const;

    /// Forgets the last request and its answer.
    void BeginRequest();

    /// Makes `exchange` the current request, sends it and waits for the head of its answer.
    /// Where that answer carries a file and there is a `follow_up`, that is sent too, in the same blocking call, and
    /// waits for `StartFollowUp`; any other request drops it.
    bool Start(std::shared_ptr<HttpExchange> exchange, std::shared_ptr<HttpExchange> follow_up = {});

    bool HasFollowUp() const { return follow_up_.has_value(); }

    /// Sends `exchange` and its `follow_up` as `Start` would, on a pool thread, and doesn't wait: the `Start` of the
    /// same request, named by `key`, then takes what came. The current request stays as it is, so the next file's
    /// request can travel while the caller writes this one's. A client that can't be cancelled has no pool thread,
    /// and sends nothing ahead.
    void StartAhead(std::wstring key, std::shared_ptr<HttpExchange> exchange, std::shared_ptr<HttpExchange> follow_up);

    /// When the request sent ahead is `key`'s, makes it the current request as `Start` would and gives whether it was
    /// answered; else drops it, and gives nothing.
    std::optional<bool> TakeStartedAhead(std::wstring_view key);

    /// Makes the follow-up that the last `Start` sent the current request, without waiting. False, with the error
    /// that sending it met, when that failed.
    bool StartFollowUp();

    /// `Start`, then `ReadAll`, as one blocking call. A cancellable client hands each blocking call to a pool thread,
    /// and for a small body that trip costs more than the transfer itself.
    std::optional<Bytes> StartAndReadAll(std::shared_ptr<HttpExchange> exchange, size_t max_size, Bytes storage);

    /// Makes the body start at byte `offset` of the file, which the current request asked for as a range.
    bool AlignWithRange(uint64_t offset);

    /// Both close the current request and answer false.
    bool Fail(DWORD error);
    bool Fail(DWORD error, std::wstring text);

private:
    struct AnswerHead
    {
        uint32_t status = 0;
        std::optional<uint64_t> content_length;
        std::optional<SYSTEMTIME> last_modified;
        std::wstring content_type;
    };

    struct WholeBody;
    struct Opening;
    struct PoolCall;

    /// The next block of the body, read into a buffer of its own while the caller is busy with the last one.
    struct ReadOn
    {
        std::shared_ptr<PoolCall> call;
        std::shared_ptr<Bytes> buffer;
        std::shared_ptr<DWORD> size;
    };

    struct FollowUp
    {
        std::shared_ptr<HttpExchange> exchange;
        std::shared_ptr<Opening> opening;
    };

    /// A request of `StartAhead` on its way.
    struct StartedAhead
    {
        std::wstring key;
        std::shared_ptr<HttpExchange> exchange;
        std::shared_ptr<Opening> opening;
        std::optional<FollowUp> follow_up;
        std::shared_ptr<PoolCall> call;
    };

    /// What came with the head and is not read yet: the rest of it in the exchange's buffer, or why reading it failed.
    struct ReadAhead
    {
        ByteView rest;
        DWORD error = ERROR_SUCCESS;
    };

    /// Runs a call of the current exchange in such a way that a cancel needn't wait for it.
    bool Await(std::function<DWORD(HttpExchange&)> call);

    /// True for `ERROR_SUCCESS`; else fails with `error`, and what the stack added to it.
    bool Conclude(DWORD error);

    /// The blocking call that sends a request into `opening` and, where its answer carries a file, `follow_up`.
    static std::function<DWORD(HttpExchange&)> SendingCall(std::shared_ptr<Opening> opening,
                                                           std::optional<FollowUp> follow_up, Milliseconds timeout);

    /// Makes what came of sending the current request its answer, and keeps its follow-up where one goes with it.
    void Take(const Opening& opening, std::optional<FollowUp> follow_up = std::nullopt);

    /// A cancellable client reads the body's next block on a pool thread while the caller is busy with `block`, so
    /// that neither thread waits for the other to wake. The block that was read is then taken as a read ahead.
    void StartReadOn(size_t most, ByteView block);
    bool TakeReadOn();
    bool Skip(uint64_t size);

    TransferOptions options_;
    std::shared_ptr<HttpExchange> exchange_;
    AnswerHead head_;
    std::optional<uint64_t> unread_;
    std::optional<ReadAhead> ahead_;
    std::optional<FollowUp> follow_up_;
    std::optional<ReadOn> read_on_;
    std::optional<StartedAhead> started_ahead_; ///< Not the current request: closing that leaves it.
    std::shared_ptr<Bytes> spare_buffers_[2];
    DWORD last_error_ = ERROR_SUCCESS;
    std::wstring error_text_;
    std::wstring response_info_;
};

} // namespace qel
