#include "login/services/vopass_api.h"

#include "foundation/base/tick_counter.h"
#include "foundation/net/http_client.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"
#include "foundation/xml/xml_parser.h"
#include "services/settings/settings.h"

#include <algorithm>

namespace qel {

namespace {

constexpr std::chrono::seconds kShortestInterval = 1s;
constexpr std::chrono::seconds kLongestInterval = 60s;
constexpr uint64_t kMaxAnswerSize = kMiB;

/// Encodes what could end the value or be decoded into something else; a passport's colons travel as they are.
std::wstring FormValue(std::wstring_view text)
{
    return PercentEncode(ToUtf8String(text), "-._~:/@!*,");
}

bool IsStillOpen(VopassCode code)
{
    return code == VopassCode::Waiting || code == VopassCode::NewCode || code == VopassCode::WrongEntry;
}

} // namespace

std::optional<VopassResult> ParseVopassResponse(std::string_view xml, VopassResult previous)
{
    CSimpleXmlParser parser;
    if (!parser.Parse(xml) || parser.Root()->GetName() != L"QELResponse")
        return std::nullopt;

    const CSimpleXmlNode& root = *parser.Root();
    const CSimpleXmlNode* code_element = root.FindChild(L"RETURNCODE");
    const std::optional<int32_t> code =
        code_element ? ParseNumber<int32_t>(Trim(code_element->GetText())) : std::nullopt;
    // Kept, the other elements would come to the owner as a new answer under the return code before: a key, a code or
    // a passport that no answer stood for.
    if (!code)
        return std::nullopt;

    VopassResult result = std::move(previous);
    result.return_code = static_cast<VopassCode>(*code);
    if (const CSimpleXmlNode* element = root.FindChild(L"OTPCODE"))
        result.otp_code = LeadingInt(element->GetText());
    if (const CSimpleXmlNode* element = root.FindChild(L"PASSPORT"))
        result.passport = element->GetText();
    if (const CSimpleXmlNode* element = root.FindChild(L"AUTHKEY"))
        result.auth_key = element->GetText();
    if (const CSimpleXmlNode* element = root.FindChild(L"INTERVAL"))
    {
        const std::chrono::seconds asked(LeadingInt(element->GetText()));
        result.interval = std::clamp(asked, kShortestInterval, kLongestInterval);
    }

    if (result.return_code == VopassCode::Confirmed && result.passport.empty())
        return std::nullopt;
    return result;
}

CVopassApi::~CVopassApi()
{
    stop_.Set();
}

bool CVopassApi::Begin(std::wstring passport, uint32_t game_code, std::wstring hardware_id)
{
    if (poll_thread_.Handle() || game_code == 0)
        return false;

    passport_ = std::move(passport);
    game_code_ = game_code;
    hardware_id_ = std::move(hardware_id);

    const std::optional<VopassResult> result = Exchange(Latest());
    if (!result)
        return false;

    Store(*result);
    return !result->auth_key.empty() || result->return_code == VopassCode::Maintenance;
}

bool CVopassApi::StartPolling()
{
    return !poll_thread_.Handle() && !Latest().auth_key.empty() && poll_thread_.Start([this] { PollLoop(); });
}

bool CVopassApi::TakeResult(VopassResult& out)
{
    const std::scoped_lock guard(lock_);
    out = result_;
    if (!std::exchange(has_new_result_, false))
        return false;

    result_taken_.Set();
    return true;
}

void CVopassApi::PollLoop()
{
    for (;;)
    {
        const CTickCounter cycle;
        const std::optional<VopassResult> result = Exchange(Latest());
        if (!result || WaitForAny({stop_.Handle(), result_taken_.Handle()}).value_or(0) == 0)
            return;

        Store(*result);
        if (!IsStillOpen(result->return_code) || stop_.Wait(result->interval - cycle.Elapsed()))
            return;
    }
}

std::optional<VopassResult> CVopassApi::Exchange(const VopassResult& previous)
{
    const std::optional<std::string> answer = SendRequest(previous.auth_key);
    std::optional<VopassResult> result = answer ? ParseVopassResponse(*answer, previous) : std::nullopt;
    last_exchange_ok_ = result.has_value();
    return result;
}

std::optional<std::string> CVopassApi::SendRequest(const std::wstring& auth_key) const
{
    const std::optional<Url> page = ParseUrl(GetSetting(Setting::OneTimeCodeUrl) + L"/service/qelauth.aspx");
    CHTTPClient client(L"QEL_VopassApi_1.0");
    if (!page || !client.Open({.cancel = stop_.Handle()}) || !client.Connect(*page))
        return std::nullopt;

    std::wstring form =
        Format(L"GameCode=%d&TVW=%s&HWID=%s", game_code_, FormValue(passport_), FormValue(hardware_id_));
    if (!auth_key.empty())
        form += L"&Token=" + FormValue(auth_key);

    const bool answered = client.Send({
        .method = L"POST",
        .path = page->PathAndQuery(),
        .headers = {{L"Content-Type", L"application/x-www-form-urlencoded"}},
        .body = Utf16ToUtf8(form),
        .http_1_0 = true,
    });
    const uint64_t size = client.QueryContentLength().value_or(0);
    if (!answered || client.QueryStatusCode() != http_status::kOk || size == 0 || size > kMaxAnswerSize)
        return std::nullopt;

    const std::optional<Bytes> body = client.ReadAll();
    if (!body)
        return std::nullopt;
    return std::string(AsText(*body));
}

VopassResult CVopassApi::Latest() const
{
    const std::scoped_lock guard(lock_);
    return result_;
}

void CVopassApi::Store(const VopassResult& result)
{
    const std::scoped_lock guard(lock_);
    result_ = result;
    has_new_result_ = true;
    result_taken_.Reset();
}

} // namespace qel
