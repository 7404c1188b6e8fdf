// A game to install, patch and start. It shows its version, keeps a journal of how it was started, and can wait for the
// arguments of later launches. __init__.py describes its settings and its journal.

#include "foundation/files/file.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/json/json.h"
#include "foundation/process/shared_memory.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/window/message_loop.h"
#include "foundation/window/window.h"

namespace qel {
namespace {

constexpr wchar_t kJournalPath[] = L"C:\\SampleGameJournal.jsonl";
constexpr size_t kSectionSize = 4096;

constexpr UINT_PTR kPollTimer = 1;
constexpr Milliseconds kPollInterval = 50ms;

constexpr SIZE kWindowSize{640, 360};
constexpr COLORREF kNight = RGB(18, 24, 48);
constexpr COLORREF kStarlight = RGB(240, 244, 255);
constexpr COLORREF kGold = RGB(255, 200, 80);

/// One append, so that the lines of two instances don't mix.
void WriteJournal(JsonObject entry)
{
    entry.push_back({L"process_id", GetCurrentProcessId()});
    File journal(UniqueHandle(CreateFileW(kJournalPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
    (void)journal.Write(AsBytes(JsonValue(std::move(entry)).ToUtf8() + '\n'));
}

JsonValue ReadSettings()
{
    const std::optional<Bytes> file = ReadWholeFile(JoinPath(GetParentFolder(GetProgramPath()), L"game.json"), kMiB);
    return JsonValue::Parse(file ? AsText(*file) : "").value_or(JsonValue());
}

/// The game's end of the launcher's argument channel.
class Inbox
{
public:
    explicit Inbox(uint32_t game_code)
    {
        // The event comes last: it is the sign that we listen.
        const std::wstring name = Format(L"928-92E6B-97AD4AD4-%X-A43-CA66716-CD1625", game_code);
        if (section_.Create(name + L"-20584EFFB1"))
            event_.Reset(CreateEventW(nullptr, FALSE, FALSE, (name + L"-56CA").c_str()));
    }

    std::optional<std::wstring> Take() const
    {
        if (!WaitForAny({event_.Get()}, 0ms))
            return std::nullopt;
        return JsonValue::Parse(section_.ReadText(0)).value_or(JsonValue())[L"executionArgument"].AsString();
    }

private:
    SharedMemory section_{kSectionSize};
    UniqueHandle event_;
};

void DrawLine(HDC dc, RECT area, const std::wstring& text, int height, COLORREF color)
{
    LOGFONTW description{};
    description.lfHeight = -height;
    description.lfWeight = FW_BOLD;
    description.lfQuality = ANTIALIASED_QUALITY;
    description.lfPitchAndFamily = FF_SWISS;
    const UniqueGdi<HFONT> font(CreateFontIndirectW(&description));

    const HGDIOBJ previous = SelectObject(dc, font.Get());
    SetTextColor(dc, color);
    DrawTextW(dc, text.c_str(), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
}

class GameWindow : public Window
{
public:
    GameWindow(std::wstring version, const std::optional<Inbox>& inbox) : version_(std::move(version)), inbox_(inbox) {}

    void Run()
    {
        const std::wstring title = L"Sample Game " + version_;
        const UniqueGdi<HBRUSH> background(CreateSolidBrush(kNight));
        if (!Create({.name = L"SampleGame", .cursor = LoadCursorW(nullptr, IDC_ARROW), .background = background.Get()},
                    {.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, .title = title.c_str(), .size = kWindowSize}))
            return;

        CenterWindow(Handle());
        ShowWindow(Handle(), SW_SHOWNORMAL);
        if (inbox_)
            SetTimer(Handle(), kPollTimer, ToWaitTime(kPollInterval), nullptr);
        RunMessageLoop([this] { return !Handle(); });
    }

private:
    MessageResult ProcessWindowMessage(const WindowMessage& message) override
    {
        switch (message.id)
        {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_TIMER:
            if (const std::optional<std::wstring> arguments = inbox_->Take())
                WriteJournal({{L"event", L"arguments"}, {L"arguments", *arguments}});
            return 0;
        default:
            return kNotHandled;
        }
    }

    void Paint() const
    {
        RECT client{};
        GetClientRect(Handle(), &client);
        const int unit = client.bottom / 12;

        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(Handle(), &paint);
        SetBkMode(dc, TRANSPARENT);
        DrawLine(dc, {0, 3 * unit, client.right, 7 * unit}, L"Sample Game", 2 * unit, kStarlight);
        DrawLine(dc, {0, 7 * unit, client.right, 9 * unit}, L"Version " + version_, unit, kGold);
        EndPaint(Handle(), &paint);
    }

    const std::wstring version_;
    const std::optional<Inbox>& inbox_;
};

void Play()
{
    const JsonValue settings = ReadSettings();
    const std::wstring version = settings[L"version"].StringOrEmpty();

    std::optional<Inbox> inbox;
    if (const std::optional<uint32_t> game_code = settings[L"wait_as"].AsUint())
        inbox.emplace(*game_code);

    WriteJournal({{L"event", L"start"},
                  {L"version", version},
                  {L"program", GetProgramPath()},
                  {L"command_line", GetCommandLineW()},
                  {L"folder", GetFullPath(L".")}});

    if (settings[L"stay"].AsBool().value_or(true))
        GameWindow(version, inbox).Run();
}

} // namespace
} // namespace qel

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    qel::Play();
    return 0;
}
