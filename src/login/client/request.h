#pragma once

#include "foundation/base/event.h"
#include "foundation/base/tick_counter.h"

#include <memory>
#include <string>

namespace qel {
class CUConnection;
class CUPacket;
} // namespace qel

namespace qel::SSOClientLib {

// Results are the server's codes; these are the ones that the client itself gives or looks for.
constexpr int32_t kResultNoReply = -1;
constexpr int32_t kResultSuccess = 0;
constexpr int32_t kResultFailed = 20000;
constexpr int32_t kResultAccountFlagged = 20032;
constexpr int32_t kResultRegisteredPc = 20042; ///< Comes with a token, as success does.

/// For replies to a sign-in, a sign-out and the session requests.
bool IsServerSuccess(int32_t server_code);

/// Folds the server's code for one of those requests into the results that the client's owner knows.
int32_t MapServerResult(int32_t server_code);

/// The numbers appear in the log.
enum class RequestType : uint32_t
{
    kRequestSignIn = 1,
    kRequestReserved = 2, ///< Has no packet, and always fails.
    kRequestSignOut = 3,
    kRequestSessionLogin = 4,
    kRequestUpdateSession = 5,
    kRequestOldFashionInfo = 6,
    kRequestGameToken = 7,
    kRequestGameTokenEx = 8,
};

enum class RequestStatus : uint32_t
{
    kRequestNew = 1,        ///< Needs a connection.
    kRequestReady = 2,      ///< Has an open connection, and is to be sent.
    kRequestConnecting = 3, ///< Its connection is being opened.
    kRequestSent = 4,       ///< Waits for its reply, or is over.
};

/// The server's answer. Only game-token requests get more than a result.
struct Reply
{
    int32_t result = kResultNoReply;
    std::wstring token;
    uint32_t value = 0;
    std::wstring text;
    uint64_t flags = 0;
    std::wstring detail; ///< A JSON document for some results.
};

/// One question to the server. While it is queued, only the client may touch it.
struct Request
{
    explicit Request(RequestType type);

    /// The packet that asks the question, with every text cut to its field. Null for a type that has none.
    std::unique_ptr<CUPacket> MakePacket() const;

    void SignalReply() const { reply_event.Set(); }

    const RequestType type;
    std::wstring passport;
    uint32_t game_code = 0;

    // For a sign-in.
    std::wstring login_id; ///< Chooses the server in the passport's place.
    std::wstring login_text;
    std::wstring login_extra;
    uint32_t login_value1 = 0;
    uint32_t login_value2 = 0;
    uint32_t login_value3 = 0;

    // For a game token.
    uint8_t service_code = 0;
    std::wstring machine_id;
    std::wstring extra_text;

    Reply reply; ///< Tells of failure until the server says otherwise.
    const Event reply_event;

    // The client's own notes.
    RequestStatus status = RequestStatus::kRequestNew;
    CUConnection* connection = nullptr;
    bool awaited = false;
    bool answered = false;
    CTickCounter age;
};

using RequestPtr = std::shared_ptr<Request>;

} // namespace qel::SSOClientLib
