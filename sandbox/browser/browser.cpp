// A stand-in for the browser runtime, "QELBrowser.dll". It fetches the page and shows its text, with the last event.
//
// It obeys each line of the page that is an order, and any order sent to its window ("QelStandInBrowser") as UTF-16 in
// WM_COPYDATA:
//
//     message NAME [A B]   the page's process sends a message, such as "close" or "resize 800 600"
//     popup ADDRESS        the page opens a window
//     key CODE             the player presses a key
//     menu                 the player asks for the context menu
//     quit                 the browser closes by itself
//
// All that happens is a line of "journal.txt" beside it. The variable QEL_BROWSER_FAILS makes "initialize" or "create"
// fail.

#include "foundation/base/lock.h"
#include "foundation/base/module.h"
#include "foundation/files/folders.h"
#include "foundation/net/remote_file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "foundation/window/message_loop.h"
#include "foundation/window/window.h"
#include "qel/browser_runtime.h"

#include <set>

struct QELBrowserCommandLine
{
    std::set<std::wstring> switches;
};

struct QELBrowserMenu
{
    int items = 3;
};

namespace qel {
namespace {

void Note(const std::wstring& line)
{
    static Mutex lock;
    const std::scoped_lock guard(lock);
    const std::wstring path = JoinPath(GetParentFolder(GetThisModulePath()), L"journal.txt");
    const UniqueHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_ALWAYS, 0, nullptr));
    const std::string text = ToUtf8String(line + L"\n");
    DWORD written = 0;
    WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

bool IsToFail(std::wstring_view step)
{
    wchar_t value[MAX_PATH]{};
    GetEnvironmentVariableW(L"QEL_BROWSER_FAILS", value, MAX_PATH);
    return step == value;
}

} // namespace
} // namespace qel

using namespace qel;

struct QELBrowser : Window
{
    HWND parent = nullptr;
    DWORD style = 0;
    RECT place{};
    std::wstring url;
    const QELBrowserClient* client = nullptr;
    bool quit = false;

    void Run()
    {
        quit = !Create({.name = L"QelStandInBrowser", .style = CS_HREDRAW | CS_VREDRAW, .module = OwnModule()},
                       {.parent = parent,
                        .style = style,
                        .position = {place.left, place.top},
                        .size = {place.right - place.left, place.bottom - place.top}});
        if (quit)
            return;

        client->on_after_created(client->context, this);
        Load();
        RunMessageLoop([this] { return quit; });
    }

    void ShowEvent(const std::wstring& text)
    {
        const std::scoped_lock guard(lock_);
        last_event_ = text;
        InvalidateRect(Handle(), nullptr, FALSE);
    }

private:
    void Load()
    {
        client->on_loading_state_change(client->context, TRUE);
        page_ = Utf8ToUtf16(HttpGetBytes(url));
        Note((page_.empty() ? L"failed " : L"loaded ") + url);
        client->on_loading_state_change(client->context, FALSE);
        for (const std::wstring_view line : Split(page_, L'\n'))
            Obey(line);
    }

    void Obey(std::wstring_view order)
    {
        std::vector<std::wstring> words;
        for (const std::wstring_view word : Split(Trim(order), L' '))
            words.emplace_back(word);
        words.resize(4);

        const auto number = [&](size_t index) { return _wtoi(words[index].c_str()); };
        const auto note = [&](bool handled) { Note(Format(L"%s: %s", order, handled ? L"handled" : L"ignored")); };
        if (words[0] == L"message")
        {
            note(client->on_process_message(client->context, words[1].c_str(), number(2), number(3)));
        }
        else if (words[0] == L"popup")
        {
            note(client->on_before_popup(client->context, words[1].c_str()));
        }
        else if (words[0] == L"key")
        {
            const MSG key{Handle(), WM_KEYDOWN, static_cast<WPARAM>(number(1))};
            note(client->on_pre_key_event(client->context, &key));
        }
        else if (words[0] == L"menu")
        {
            QELBrowserMenu menu;
            client->on_before_context_menu(client->context, &menu);
            note(menu.items == 0);
        }
        else if (words[0] == L"quit")
        {
            Destroy();
        }
    }

    void Paint()
    {
        constexpr int kMargin = 16;
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(Handle(), &paint);
        RECT area;
        GetClientRect(Handle(), &area);
        FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
        InflateRect(&area, -kMargin, -kMargin);

        const std::scoped_lock guard(lock_);
        DrawTextW(dc, (page_ + L"\n\n" + last_event_).c_str(), -1, &area, DT_WORDBREAK | DT_NOPREFIX);
        EndPaint(Handle(), &paint);
    }

    MessageResult ProcessWindowMessage(const WindowMessage& message) override
    {
        switch (message.id)
        {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_COPYDATA:
        {
            const auto& data = *reinterpret_cast<const COPYDATASTRUCT*>(message.lparam);
            Obey({static_cast<const wchar_t*>(data.lpData), data.cbData / sizeof(wchar_t)});
            return TRUE;
        }
        case WM_DESTROY:
            client->on_before_close(client->context);
            return 0;
        default:
            return kNotHandled;
        }
    }

    std::wstring page_;
    Mutex lock_;
    std::wstring last_event_;
};

namespace {

/// The launcher shows one browser at a time.
std::unique_ptr<QELBrowser> the_browser;

BOOL Initialize(const QELBrowserSettings* settings)
{
    QELBrowserCommandLine command_line;
    settings->on_before_command_line(settings->context, L"", &command_line);

    std::wstring line = L"initialize " + GetFileName(settings->subprocess_path);
    for (const std::wstring& name : command_line.switches)
        line += L" --" + name;
    Note(line);
    return !IsToFail(L"initialize");
}

void Shutdown()
{
    the_browser.reset();
    Note(L"shutdown");
}

BOOL CreateBrowser(HWND parent, DWORD style, const RECT* place, const wchar_t* url, const QELBrowserClient* client)
{
    the_browser = std::make_unique<QELBrowser>();
    the_browser->parent = parent;
    the_browser->style = style;
    the_browser->place = *place;
    the_browser->url = url;
    the_browser->client = client;
    return !IsToFail(L"create");
}

void SendProcessMessage(QELBrowser* browser, const wchar_t* name, const wchar_t* first, const wchar_t* second)
{
    Note(Format(L"%s %s %s", name, first, second));
    browser->ShowEvent(second);
}

constexpr QELBrowserRuntime kRuntime{
    .initialize = Initialize,
    .shutdown = Shutdown,
    .create_browser = CreateBrowser,
    .run_message_loop = [] { the_browser->Run(); },
    .quit_message_loop = [] { the_browser->quit = true; },
    .get_window = [](QELBrowser* browser) { return browser->Handle(); },
    .send_process_message = SendProcessMessage,
    .close_browser = [](QELBrowser* browser) { PostMessageW(browser->Handle(), WM_CLOSE, 0, 0); },
    .has_switch = [](const QELBrowserCommandLine* line, const wchar_t* name) -> BOOL {
        return line->switches.contains(name);
    },
    .append_switch = [](QELBrowserCommandLine* line, const wchar_t* name) { line->switches.insert(name); },
    .clear_menu = [](QELBrowserMenu* menu) { menu->items = 0; },
};

} // namespace

extern "C" const QELBrowserRuntime* QELGetBrowserRuntime()
{
    return &kRuntime;
}
