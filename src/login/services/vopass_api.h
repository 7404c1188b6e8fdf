#pragma once

#include "foundation/base/lock.h"
#include "foundation/base/thread.h"

#include <atomic>
#include <string>

namespace qel {

/// The answers of the one-time-code service that have a name. It may send any other number, which is a failure.
enum class VopassCode : uint32_t
{
    Confirmed = 0,
    Waiting = 1,
    NewCode = 2,
    WrongEntry = 3, ///< Comes with a new code.
    TooManyWrongEntries = 1000,
    TimedOut = 1100,
    SerialMismatch = 3000,
    SerialUnknown = 3001,
    Maintenance = 3002,
    NoAnswer = 9999,
};

/// What the service has said so far: an element that an answer lacks keeps its earlier value.
struct VopassResult
{
    VopassCode return_code = VopassCode::NoAnswer;
    uint32_t otp_code = 0; ///< For the player to enter on their phone.
    std::wstring auth_key;
    std::wstring passport; ///< The new game token, once confirmed.
    Milliseconds interval = 1s;
};

/// `previous` brought up to date by one answer. Empty when the answer isn't the service's, has no numeric return code,
/// or confirms without a passport: such an answer is a failed exchange, and none of its elements is kept.
std::optional<VopassResult> ParseVopassResponse(std::string_view xml, VopassResult previous);

/// The client of the one-time-code service, for one authentication. Its owner calls `Begin`, takes the first answer,
/// starts the polling if that is `Waiting`, and from then on asks `LastExchangeOk` and `TakeResult` on a timer.
class CVopassApi
{
public:
    /// Returns at once, also while the service stalls.
    ~CVopassApi();

    /// Makes the first exchange, on this thread. True when it brought an authentication key, or `Maintenance`.
    /// False without a request for game code 0, and once polling has been started.
    bool Begin(std::wstring passport, uint32_t game_code, std::wstring hardware_id);

    /// Repeats the exchange on a thread of its own while the service waits for the player.
    /// False without an authentication key, without a thread, and the second time.
    [[nodiscard]] bool StartPolling();

    /// Copies the latest answer into `out`; true when it hasn't been taken before. Polling holds each answer back
    /// until the one before was taken.
    bool TakeResult(VopassResult& out);

    /// False also before the first exchange. Polling ends with a failed one.
    bool LastExchangeOk() const { return last_exchange_ok_; }

private:
    void PollLoop();
    std::optional<VopassResult> Exchange(const VopassResult& previous);
    std::optional<std::string> SendRequest(const std::wstring& auth_key) const;
    VopassResult Latest() const;
    void Store(const VopassResult& result);

    std::wstring passport_;
    uint32_t game_code_ = 0;
    std::wstring hardware_id_;

    mutable Mutex lock_;
    VopassResult result_;
    bool has_new_result_ = false;
    std::atomic<bool> last_exchange_ok_ = false;

    const Event result_taken_;
    const Event stop_;
    Thread poll_thread_;
};

} // namespace qel
