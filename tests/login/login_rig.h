#pragma once

#include "login/services/login_prompt.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

namespace qel::test {

// As sandbox/publisher/login.py has them.
inline const std::wstring kPassport = L"YH12:player:0:1001:sandbox-passport";
inline const std::wstring kGameToken = L"YH12:player:0:1001:sandbox-game-token";

/// Sends this process's logins to the sandbox's server, through a file beside the program.
void RedirectLoginToSandbox();
uint16_t LoginPort();

/// Adds a turn to the server's script; login.py lists the options.
void ScriptLogin(JsonObject options);

/// A frame from the server's own encoder.
std::string ServerFrame(int code, JsonObject fields);

/// What the server has received, each with its "code" and "fields".
JsonArray LoginRequests();

void LoadTexts();
size_t CountThreads();
size_t CountHandles();

class MockPromptBase : public LoginPromptInterface
{
public:
    MOCK_METHOD(void, ShowMessage, (const std::wstring&));
    MOCK_METHOD(void, ShowExecutionTokenErrorAlert, ());
    MOCK_METHOD(void, ShowOtpAlert, (const LoginContext&));
    MOCK_METHOD(void, ShowGameRestrictionAlert, (const LoginContext&, const std::wstring&, GameRestrictionKind));
    MOCK_METHOD(VopassAnswer, ShowVopass, (const LoginContext&, const std::wstring&));
    MOCK_METHOD(NoticeChoice, ShowVopassComplete, (HWND));
    MOCK_METHOD(NoticeChoice, ShowRegisteredPC, (HWND));
};

/// Fails the test when anything is shown that wasn't expected.
using MockPrompt = testing::StrictMock<MockPromptBase>;

} // namespace qel::test
