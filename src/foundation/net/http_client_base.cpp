#include "foundation/net/http_client_base.h"

#include "foundation/base/detached.h"
#include "foundation/base/lock.h"
#include "foundation/base/tick_counter.h"
#include "foundation/net/http_exchange.h"
#include "foundation/text/display.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

// Both stacks have these codes, under the same numbers.
constexpr DWORD kErrorConnectionAborted = 12030;
constexpr DWORD kErrorInvalidServerResponse = 12152;

std::optional<uint64_t> ContentLengthOf(const HttpExchange& exchange)
{
    const std::optional<std::wstring> length = exchange.Header(L"Content-Length");
    return length ? ParseNumber<uint64_t>(Trim(*length)) : std::nullopt;
}

std::wstring ContentTypeOf(const HttpExchange& exchange)
{
    return exchange.Header(L"Content-Type").value_or(std::wstring());
}

bool HasBody(const HttpExchange& exchange, uint32_t status)
{
    return !exchange.IsHeadRequest() && status != http_status::kNoContent && status != http_status::kNotModified;
}

/// How much of the body is still to come once the head is in; unknown when the server didn't say.
std::optional<uint64_t> BodySizeOf(const HttpExchange& exchange, uint32_t status, std::optional<uint64_t> length)
{
    return HasBody(exchange, status) ? length : 0;
}

/// Whether a Content-Range, "bytes first-last/size", runs from `offset` to the end of the file.
bool IsRestOfFile(std::wstring_view content_range, uint64_t offset)
{
    constexpr size_t kFields = 4;
    const std::vector<std::wstring_view> fields = SplitNonEmpty(content_range, L" =-/");
    if (fields.size() != kFields || ParseNumber<uint64_t>(fields[1]) != offset)
        return false;

    const std::optional<uint64_t> last = ParseNumber<uint64_t>(fields[2]);
    return last && (fields[3] == L"*" || ParseNumber<uint64_t>(fields[3]) == *last + 1);
}

/// `Send`, with the same verdict on every system for a server that hangs up or stays silent.
DWORD SendAndCheck(HttpExchange& exchange, Milliseconds timeout)
{
    constexpr Milliseconds kClockTick = 20ms;
    const CTickCounter clock;
    const DWORD error = exchange.Send();
    if (error == WSAETIMEDOUT || (error == kErrorConnectionAborted && clock.Elapsed() + kClockTick >= timeout))
        return HttpClientBase::kErrorTimeout;
    return error == ERROR_SUCCESS && exchange.Status() == 0 ? kErrorInvalidServerResponse : error;
}

} // namespace

std::string_view HttpAnswer::Utf8Text() const
{
    return UpToTerminator(AsText(body));
}

std::wstring HttpAnswer::Text() const
{
    return Utf8ToUtf16(AsBytes(Utf8Text()));
}

bool HttpAnswer::IsWebPage() const
{
    return IsWebPageType(content_type);
}

bool IsWebPageType(std::wstring_view content_type)
{
    const std::wstring_view type = Trim(content_type.substr(0, content_type.find(L';')));
    return EqualsNoCase(type, L"text/html") || EqualsNoCase(type, L"application/xhtml+xml");
}

HttpAnswer HttpClientBase::Answer(Bytes body) const
{
    return {head_.status, std::move(body), head_.last_modified, head_.content_length, head_.content_type};
}

/// A call that runs on a pool thread, and its result once it has one.
struct HttpClientBase::PoolCall
{
    Mutex mutex;
    Condition ready;
    std::optional<DWORD> error;

    /// Null, with the last error set, when it couldn't be queued.
    static std::shared_ptr<PoolCall> Start(std::function<DWORD(HttpExchange&)> call,
                                           std::shared_ptr<HttpExchange> exchange)
    {
        auto started = std::make_shared<PoolCall>();
        auto work = [started, call = std::move(call), exchange = std::move(exchange)]() mutable {
            const DWORD error = call(*exchange);
            call = nullptr;   // and what it holds, such as a buffer that the client may use again
            exchange.reset(); // first, so that the client's own closing frees the connection for its next request

            std::unique_lock lock(started->mutex);
            started->error = error;
            lock.unlock();
            started->ready.NotifyAll();
        };
        return RunDetached(std::move(work)) ? started : nullptr;
    }

    /// The call's result, or `ERROR_CANCELLED` once `cancel` is set: the call is then abandoned to run on there.
    /// A condition can't be waited on together with an event, so this looks at `cancel` now and then: an event of its
    /// own would cost every call four system calls.
    DWORD Wait(HANDLE cancel)
    {
        constexpr Milliseconds kCancelLatency = 20ms;
        const std::scoped_lock lock(mutex);
        while (!error)
        {
            ready.WaitAtMost(mutex, kCancelLatency);
            if (!error && WaitForAny({cancel}, 0ms))
                return ERROR_CANCELLED;
        }
        return *error;
    }
};

namespace {

} // namespace

std::optional<ByteView> HttpClientBase::Read(size_t most)
{
    if (!exchange_)
    {
        Fail(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    if (unread_ == 0)
        return ByteView();

    most = static_cast<size_t>(std::min<uint64_t>(most, unread_.value_or(most)));
    if (read_on_ && !TakeReadOn())
        return std::nullopt;

    ByteView block;
    if (ahead_)
    {
        const ReadAhead ahead = *std::exchange(ahead_, std::nullopt);
        if (!Conclude(ahead.error))
            return std::nullopt;
        block = ahead.rest.first(std::min(most, ahead.rest.size()));
        if (block.size() < ahead.rest.size())
            ahead_ = ReadAhead{ahead.rest.subspan(block.size())};
    }
    else if (Await([most](HttpExchange& exchange) { return exchange.ReadBlock(most); }))
        block = exchange_->Block();
    else
        return std::nullopt;

    if (unread_)
    {
        // The stacks report a connection that closed early as an orderly end.
        if (block.empty())
        {
            Fail(kErrorConnectionAborted);
            return std::nullopt;
        }
        *unread_ -= block.size();
    }
    if (!ahead_ && !block.empty() && unread_ != 0)
        StartReadOn(most, block);
    return block;
}

void HttpClientBase::StartReadOn(size_t most, ByteView block)
{
    if (!options_.cancel)
        return; // without a pool thread, there is nothing to overlap

    // Each of the two buffers is read into while the caller has the other; one that an abandoned call holds stays its.
    const bool first_is_out = spare_buffers_[0] && block.data() == spare_buffers_[0]->data();
    std::shared_ptr<Bytes>& buffer = spare_buffers_[first_is_out ? 1 : 0];
    if (!buffer || buffer.use_count() > 1)
        buffer = std::make_shared<Bytes>();
    buffer->resize(std::max(buffer->size(), most));

    const auto size = std::make_shared<DWORD>(0);
    const auto read = [buffer, size, most](HttpExchange& exchange) {
        return exchange.Read({buffer->data(), most}, *size);
    };
    if (std::shared_ptr<PoolCall> call = PoolCall::Start(read, exchange_))
        read_on_ = ReadOn{std::move(call), buffer, size};
}

bool HttpClientBase::TakeReadOn()
{
    const ReadOn read_on = *std::exchange(read_on_, std::nullopt);
    if (options_.IsCancelled())
        return Fail(ERROR_CANCELLED);
    if (!Conclude(read_on.call->Wait(options_.cancel)))
        return false;

    // What was read comes out as though it had come with the head.
    const ByteView block(read_on.buffer->data(), *read_on.size);
    ahead_ = block.empty() && unread_ ? ReadAhead{.error = kErrorConnectionAborted} : ReadAhead{block};
    return true;
}

/// What one blocking call reads into: its own, since a cancelled call runs on for a while.
struct HttpClientBase::WholeBody
{
    AnswerHead head;
    std::optional<uint64_t> unread;
    Bytes body;

    /// Reads the rest of the body onto the end of what `body` holds.
    DWORD ReadFrom(HttpExchange& exchange, size_t max_size)
    {
        // The announced size is only a claim: no more room is made in advance than a large file would need anyway.
        constexpr uint64_t kLargestReservation = 16 * kMiB;
        body.reserve(body.size() + static_cast<size_t>(std::min(unread.value_or(0), kLargestReservation)));

        // Each request has a buffer of its own, and the heap hands out one of this size again without asking the
        // system.
        constexpr size_t kBlockSize = 256 * kKiB;
        while (unread != 0)
        {
            if (const DWORD error = exchange.ReadBlock(
                    static_cast<size_t>(std::min<uint64_t>(kBlockSize, unread.value_or(kBlockSize)))))
                return error;

            const ByteView block = exchange.Block();
            if (block.empty())
                return unread ? kErrorConnectionAborted : ERROR_SUCCESS; // the stacks report an early close as an end
            if (block.size() > max_size - body.size())
                return ERROR_FILE_TOO_LARGE;
            if (unread)
                *unread -= block.size();
            Append(body, block);
        }
        return ERROR_SUCCESS;
    }
};

std::optional<Bytes> HttpClientBase::ReadAll(size_t max_size, Bytes storage)
{
    if (!exchange_)
    {
        Fail(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }

    if (read_on_ && !TakeReadOn())
        return std::nullopt;
    const ReadAhead ahead = std::exchange(ahead_, std::nullopt).value_or(ReadAhead{});
    if (!Conclude(ahead.error))
        return std::nullopt;

    storage.clear();
    Append(storage, ahead.rest);
    if (unread_)
        *unread_ -= storage.size();

    if (storage.size() > max_size)
    {
        Fail(ERROR_FILE_TOO_LARGE);
        return std::nullopt;
    }

    const auto whole = std::make_shared<WholeBody>(WholeBody{.unread = unread_, .body = std::move(storage)});
    if (unread_ != 0 &&
        !Await([whole, max_size](HttpExchange& exchange) { return whole->ReadFrom(exchange, max_size); }))
        return std::nullopt;
    unread_ = 0;
    return std::move(whole->body);
}

std::optional<Bytes> HttpClientBase::StartAndReadAll(std::shared_ptr<HttpExchange> exchange, size_t max_size,
                                                     Bytes storage)
{
    exchange_ = std::move(exchange);
    storage.clear();
    const auto whole = std::make_shared<WholeBody>(WholeBody{.body = std::move(storage)});
    const auto call = [whole, max_size, timeout = Milliseconds(Timeout())](HttpExchange& sent) {
        if (const DWORD error = SendAndCheck(sent, timeout))
            return error;
        whole->head = {sent.Status(), ContentLengthOf(sent), sent.LastModified(), ContentTypeOf(sent)};
        whole->unread = BodySizeOf(sent, whole->head.status, whole->head.content_length);
        return whole->ReadFrom(sent, max_size);
    };

    const bool answered = Await(call);
    if (answered || last_error_ != ERROR_CANCELLED)
        head_ = whole->head; // the call has ended: only a cancel leaves it running
    if (!answered)
        return std::nullopt;
    unread_ = 0;
    return std::move(whole->body);
}

void HttpClientBase::CloseRequest()
{
    exchange_.reset();
    ahead_.reset();
    follow_up_.reset();
    read_on_.reset();
}

DWORD HttpClientBase::Timeout() const
{
    return ToWaitTime(options_.timeout > 0ms ? options_.timeout : TransferOptions::kDefaultTimeout);
}

void HttpClientBase::BeginRequest()
{
    CloseRequest();
    head_ = {};
}

/// What the call that sends a request brings back: the head of the answer and, of a small body, the first read.
struct HttpClientBase::Opening
{
    DWORD error = ERROR_SUCCESS;
    AnswerHead head;
    std::optional<uint64_t> body_size;
    std::optional<DWORD> read_ahead;

    DWORD Open(HttpExchange& sent, Milliseconds timeout)
    {
        error = SendAndCheck(sent, timeout);
        if (error != ERROR_SUCCESS)
            return error;

        head = {sent.Status(), ContentLengthOf(sent), sent.LastModified(), ContentTypeOf(sent)};
        body_size = BodySizeOf(sent, head.status, head.content_length);
        if (body_size > 0 && body_size <= kLargestReadAhead)
            read_ahead = sent.ReadBlock(static_cast<size_t>(*body_size));
        return ERROR_SUCCESS;
    }
};

std::function<DWORD(HttpExchange&)> HttpClientBase::SendingCall(std::shared_ptr<Opening> opening,
                                                                std::optional<FollowUp> follow_up, Milliseconds timeout)
{
    return [opening = std::move(opening), follow_up = std::move(follow_up), timeout](HttpExchange& sent) {
        if (const DWORD error = opening->Open(sent, timeout))
            return error;
        if (follow_up && http_status::CarriesFile(opening->head.status))
            follow_up->opening->Open(*follow_up->exchange, timeout); // its failure is the follow-up's own
        return DWORD{ERROR_SUCCESS};
    };
}

bool HttpClientBase::Start(std::shared_ptr<HttpExchange> exchange, std::shared_ptr<HttpExchange> follow_up)
{
    exchange_ = std::move(exchange);
    const auto opening = std::make_shared<Opening>();
    std::optional<FollowUp> next;
    if (follow_up)
        next = FollowUp{std::move(follow_up), std::make_shared<Opening>()};
    if (!Await(SendingCall(opening, next, Milliseconds(Timeout()))))
        return false;

    Take(*opening, std::move(next));
    return true;
}

void HttpClientBase::StartAhead(std::wstring key, std::shared_ptr<HttpExchange> exchange,
                                std::shared_ptr<HttpExchange> follow_up)
{
    started_ahead_.reset();
    if (!options_.cancel)
        return;

    StartedAhead ahead{std::move(key), exchange, std::make_shared<Opening>()};
    if (follow_up)
        ahead.follow_up = FollowUp{std::move(follow_up), std::make_shared<Opening>()};
    ahead.call =
        PoolCall::Start(SendingCall(ahead.opening, ahead.follow_up, Milliseconds(Timeout())), std::move(exchange));
    if (ahead.call)
        started_ahead_ = std::move(ahead);
}

std::optional<bool> HttpClientBase::TakeStartedAhead(std::wstring_view key)
{
    // One that isn't taken runs on alone, with exchanges of its own, and goes when it ends.
    std::optional<StartedAhead> ahead = std::exchange(started_ahead_, std::nullopt);
    if (!ahead || ahead->key != key)
        return std::nullopt;

    BeginRequest();
    exchange_ = std::move(ahead->exchange);
    if (options_.IsCancelled())
        return Fail(ERROR_CANCELLED);
    if (!Conclude(ahead->call->Wait(options_.cancel)))
        return false;

    Take(*ahead->opening, std::move(ahead->follow_up));
    return true;
}

bool HttpClientBase::StartFollowUp()
{
    if (!follow_up_)
        return Fail(ERROR_INVALID_HANDLE);

    const FollowUp follow_up = *std::exchange(follow_up_, std::nullopt);
    BeginRequest();
    exchange_ = follow_up.exchange;
    if (!Conclude(follow_up.opening->error))
        return false;
    Take(*follow_up.opening);
    return true;
}

void HttpClientBase::Take(const Opening& opening, std::optional<FollowUp> follow_up)
{
    head_ = opening.head;
    unread_ = opening.body_size;
    if (opening.read_ahead == ERROR_SUCCESS)
    {
        // The stacks report a connection that closed early as an orderly end.
        const ByteView block = exchange_->Block();
        ahead_ = block.empty() ? ReadAhead{.error = kErrorConnectionAborted} : ReadAhead{block};
    }
    else if (opening.read_ahead)
        ahead_ = ReadAhead{.error = *opening.read_ahead}; // the first read fails, as it would have without this one

    if (follow_up && http_status::CarriesFile(head_.status))
        follow_up_ = std::move(follow_up);
}

bool HttpClientBase::AlignWithRange(uint64_t offset)
{
    if (http_status::CarriesFile(head_.status))
        return Skip(offset);
    if (head_.status == http_status::kPartialContent &&
        IsRestOfFile(exchange_->Header(L"Content-Range").value_or(std::wstring()), offset))
        return true;
    return Fail(kErrorInvalidServerResponse);
}

bool HttpClientBase::Skip(uint64_t size)
{
    while (size > 0)
    {
        const std::optional<ByteView> block = Read(static_cast<size_t>(std::min<uint64_t>(size, kLargeBlock)));
        if (!block)
            return false;
        if (block->empty())
            return Fail(kErrorInvalidServerResponse);
        size -= block->size();
    }
    head_.content_length = unread_;
    return true;
}

bool HttpClientBase::Await(std::function<DWORD(HttpExchange&)> call)
{
    if (options_.IsCancelled())
        return Fail(ERROR_CANCELLED);

    if (!options_.cancel)
        return Conclude(call(*exchange_));

    const std::shared_ptr<PoolCall> started = PoolCall::Start(std::move(call), exchange_);
    return Conclude(started ? started->Wait(options_.cancel) : GetLastError());
}

bool HttpClientBase::Conclude(DWORD error)
{
    if (error == ERROR_SUCCESS)
        return true;

    // An abandoned call may still be writing to its exchange.
    response_info_ = error == ERROR_CANCELLED ? std::wstring() : exchange_->ResponseInfo();
    return Fail(error);
}

bool HttpClientBase::Fail(DWORD error)
{
    return Fail(error, std::wstring(Trim(GetSystemErrorText(error))));
}

bool HttpClientBase::Fail(DWORD error, std::wstring text)
{
    CloseRequest();
    last_error_ = error;
    error_text_ = std::move(text);
    return false;
}

} // namespace qel
