// A stand-in for the companion app: it follows a script, and keeps a journal of all that launchers tell it.
// __init__.py describes both. It spells the protocol out for itself, so that it checks the launcher's side of it.

#include "foundation/files/file.h"
#include "foundation/files/folders.h"
#include "foundation/json/json.h"
#include "foundation/process/shared_memory.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"
#include "foundation/text/path.h"
#include "foundation/window/message_loop.h"
#include "foundation/window/window.h"

namespace qel {
namespace {

constexpr wchar_t kMessageClass[] = L"VINT-MSGWNDCLASS-A865A2BE-84FB-4810-A03B-EF43E781F017";
constexpr wchar_t kMainClass[] = L"VINT-MAINWNDCLASS-C2DC0641-2AF9-4C35-BFC6-68AEB9E3D87D";
constexpr wchar_t kEventMemory[] = L"{254251A9-444B-4EE0-B382-F4D1F32ABD75}";
constexpr size_t kMemorySize = 2048;

enum Message : UINT
{
    kCommand = 8024,
    kAnswer = 8025,
    kKeepAlive = 8026,
    kRunRequest = 8027,
    kAnnouncement = 8028,
    kAuthToken = 61025,
};

constexpr WPARAM kComeForward = 16;
constexpr WPARAM kAnnouncementAnswer = 18;
constexpr LRESULT kAttached = 3;

std::wstring FileBeside(std::wstring_view name)
{
    return JoinPath(GetParentFolder(GetProgramPath()), name);
}

/// Read anew each time, so that a test can change its mind.
JsonValue Script(std::wstring_view name)
{
    const std::optional<Bytes> file = ReadWholeFile(FileBeside(L"script.json"), kMiB);
    return JsonValue::Parse(file ? AsText(*file) : "").value_or(JsonValue())[name];
}

void Note(std::wstring_view kind, JsonObject entry)
{
    entry.push_back({L"kind", kind});
    File journal(UniqueHandle(CreateFileW(FileBeside(L"journal.jsonl").c_str(), FILE_APPEND_DATA,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr)));
    (void)journal.Write(AsBytes(JsonValue(std::move(entry)).ToUtf8() + '\n'));
}

/// Keeps the sender of the message in hand waiting, while every other message is served.
void HoldFor(Milliseconds time)
{
    RunMessageLoop([] { return false; }, {.timeout = time});
}

LRESULT SendToLauncher(uint32_t game_code, UINT message, WPARAM wparam, LPARAM lparam)
{
    const std::wstring name = Format(L"9DK9-48-GW7038-983B-%X-E3G1-46PX-9UIG-0073", game_code);
    const HWND launcher = FindWindowExW(HWND_MESSAGE, nullptr, name.c_str(), nullptr);
    return launcher ? SendMessageW(launcher, message, wparam, lparam) : -1;
}

std::wstring ReadHandOff()
{
    SharedMemory memory(kMemorySize);
    return memory.Open(kMainClass) ? ToWideString(memory.ReadText(0)) : std::wstring();
}

class MainWindow : public Window
{
    MessageResult ProcessWindowMessage(const WindowMessage& message) override
    {
        if (message.id != kAuthToken)
            return kNotHandled;
        Note(L"token", {{L"text", ReadHandOff()}});
        return TRUE;
    }
};

class MessageWindow : public Window
{
public:
    bool Open()
    {
        return events_.Create(kEventMemory) &&
               events_.Write(Utf16ToUtf8(Script(L"reply").StringOrEmpty()), SharedMemory::kReplyOffset) &&
               Create({.name = kMessageClass}, {});
    }

private:
    MessageResult ProcessWindowMessage(const WindowMessage& message) override
    {
        const auto game_code = static_cast<uint32_t>(message.lparam);
        switch (message.id)
        {
        case kAnnouncement:
            Note(L"announcement", {{L"game_code", game_code}, {L"text", ReadHandOff()}});
            SendToLauncher(game_code, kCommand, kAnnouncementAnswer, Script(L"accept").AsBool().value_or(true));
            return TRUE;
        case kRunRequest:
            Note(L"run_request", {{L"game_code", message.wparam}, {L"mode", message.lparam}});
            return Script(L"run").AsInt().value_or(kAttached);
        case kKeepAlive:
            Note(L"keep_alive", {{L"game_code", message.wparam}, {L"step", message.lparam}});
            return TRUE;
        case kCommand:
            if (message.wparam == kComeForward)
            {
                Note(L"come_forward", {{L"game_code", game_code}});
                HoldFor(Milliseconds(Script(L"hold_come_forward").AsInt().value_or(0)));
            }
            else
                OnEvent(game_code);
            return TRUE;
        default:
            return kNotHandled;
        }
    }

    void OnEvent(uint32_t game_code) const
    {
        const std::string text = events_.ReadText(0);
        Note(L"event", {{L"game_code", game_code}, {L"text", ToWideString(text)}});

        const JsonValue answers = Script(L"answers");
        const JsonValue data = JsonValue::Parse(text).value_or(JsonValue())[L"data"];
        for (const JsonValue& name : answers.Items())
        {
            if (const std::optional<uint64_t> id = data[name.StringOrEmpty()].AsUint64())
                SendToLauncher(game_code, kAnswer, static_cast<uint32_t>(*id), static_cast<LPARAM>(*id >> 32));
        }
    }

    SharedMemory events_{kMemorySize};
};

int Serve()
{
    MessageWindow message_window;
    MainWindow main_window;
    if (!message_window.Open() || !main_window.Create({.name = kMainClass}, {}))
        return EXIT_FAILURE;

    Note(L"start", {{L"command_line", GetCommandLineW()}, {L"process_id", GetCurrentProcessId()}});
    RunMessageLoop([&] { return !main_window.Handle(); });
    return EXIT_SUCCESS;
}

/// "send GAME_CODE MESSAGE WPARAM LPARAM" ends with the launcher's reply, or with -1 when there is no launcher.
int Run(std::span<wchar_t*> arguments)
{
    if (arguments.size() != 5 || arguments[0] != std::wstring_view(L"send"))
        return Serve();

    const auto number = [&](size_t index) { return static_cast<LPARAM>(LeadingInt64(arguments[index])); };
    return static_cast<int>(SendToLauncher(number(1), number(2), number(3), number(4)));
}

} // namespace
} // namespace qel

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    return qel::Run(std::span(__wargv, __argc).subspan(1));
}
