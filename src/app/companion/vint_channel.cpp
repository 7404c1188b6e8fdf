#include "app/companion/vint_channel.h"

#include "foundation/base/enums.h"
#include "foundation/base/event.h"
#include "foundation/base/scope_exit.h"
#include "foundation/files/file_identity.h"
#include "foundation/json/json.h"
#include "foundation/process/process.h"
#include "foundation/process/shared_memory.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"
#include "games/game.h"

namespace qel {
namespace {

constexpr wchar_t kMessageWindowClass[] = L"VINT-MSGWNDCLASS-A865A2BE-84FB-4810-A03B-EF43E781F017";
constexpr wchar_t kMainWindowClass[] = L"VINT-MAINWNDCLASS-C2DC0641-2AF9-4C35-BFC6-68AEB9E3D87D";
constexpr std::wstring_view kHandOffMemory = kMainWindowClass;

constexpr size_t kAnnouncementSize = 1024;
constexpr size_t kAuthTokenSize = 256;
constexpr Milliseconds kHungAfter = 5s;

bool BelongsToVint(HWND window)
{
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    const std::optional<std::wstring> program = GetVintExecutablePath();
    return program && IsSameFile(*program, GetProcessImagePath(process_id));
}

/// Looks at every window of the class, so that an impostor can't hide the real one.
HWND FindVintWindow(const wchar_t* class_name)
{
    for (const HWND parent : {HWND{}, HWND_MESSAGE})
    {
        for (HWND window = nullptr; (window = FindWindowExW(parent, window, class_name, nullptr));)
        {
            if (BelongsToVint(window))
                return window;
        }
    }
    return nullptr;
}

/// Sends a message whose data is in a section that lasts for just that message.
LRESULT HandOff(HWND window, VintMessage message, LPARAM lparam, Bytes data, size_t section_size)
{
    if (!window || data.empty() || data.size() > section_size)
        return 0;

    // Whoever keeps the section open keeps its content: leave no secret in it, and expect an old text.
    SharedMemory section(section_size);
    const ScopeExit wipe([&] { section.Write(Bytes(section_size)); });
    data.resize(section_size);
    return section.Create(kHandOffMemory) && section.Write(data) ? SendToVint(window, message, 0, lparam) : 0;
}

} // namespace

HWND FindVintMessageWindow()
{
    return FindVintWindow(kMessageWindowClass);
}

HWND FindVintMainWindow()
{
    return FindVintWindow(kMainWindowClass);
}

LRESULT SendToVint(HWND window, VintMessage message, WPARAM wparam, LPARAM lparam)
{
    constexpr UINT kFlags = SMTO_ABORTIFHUNG | SMTO_NOTIMEOUTIFNOTHUNG;
    DWORD_PTR reply = 0;
    if (!window ||
        !SendMessageTimeoutW(window, ToNumber(message), wparam, lparam, kFlags, ToWaitTime(kHungAfter), &reply))
        return 0;
    return static_cast<LRESULT>(reply);
}

void AllowVintWindowMessages()
{
    using enum VintMessage;
    for (const VintMessage message : {Command, Answer, KeepAlive, RunRequest, Announcement, AuthToken})
        ChangeWindowMessageFilter(ToNumber(message), MSGFLT_ADD);
}

bool AnnounceToVint(uint32_t game_code, std::wstring_view serial_text, std::wstring_view passport)
{
    // JSON whatever the texts hold: an empty serial number is 0, and the passport is escaped.
    const std::wstring text =
        Format(LR"({"zorun_sn": %I64d, "tvw": %s})", LeadingInt64(serial_text), JsonValue(passport).ToText());
    return HandOff(FindVintMessageWindow(), VintMessage::Announcement, static_cast<LPARAM>(game_code),
                   Utf16ToUtf8(text), kAnnouncementSize) != 0;
}

void SendAuthTokenToVint(std::wstring_view token)
{
    // Tokens are ASCII, so each character's low byte is all of it.
    HandOff(FindVintMainWindow(), VintMessage::AuthToken, 0, Bytes(token.begin(), token.end()), kAuthTokenSize);
}

} // namespace qel
