/* What the launcher needs of a browser runtime: "QELBrowser.dll", in the folder "webview_x86" or "webview_x64" of the
 * launcher's data folder, beside the program "webview-render.exe" that it starts for its sub-processes.
 *
 * Everything uses the C calling convention. The launcher gives the runtime a thread of its own; all calls and callbacks
 * happen on it unless said otherwise. Texts are lent for the duration of a call. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QELBrowser QELBrowser;
typedef struct QELBrowserCommandLine QELBrowserCommandLine;
typedef struct QELBrowserMenu QELBrowserMenu;

typedef struct QELBrowserSettings
{
    const wchar_t* subprocess_path;
    BOOL logging;

    /* `process_type` is empty for the browser process itself. */
    void* context;
    void (*on_before_command_line)(void* context, const wchar_t* process_type, QELBrowserCommandLine* command_line);
} QELBrowserSettings;

/* The launcher's side of one browser. It lives until the message loop has ended. */
typedef struct QELBrowserClient
{
    void* context;
    void (*on_after_created)(void* context, QELBrowser* browser);

    /* The browser must not be used once this has returned. */
    void (*on_before_close)(void* context);

    /* A load that fails ends too. */
    void (*on_loading_state_change)(void* context, BOOL loading);

    /* A message from the page's process, with two numbers. These three answer TRUE for what they have dealt with. */
    BOOL (*on_process_message)(void* context, const wchar_t* name, int first, int second);
    BOOL (*on_before_popup)(void* context, const wchar_t* url);
    BOOL (*on_pre_key_event)(void* context, const MSG* native_message);

    void (*on_before_context_menu)(void* context, QELBrowserMenu* menu);
} QELBrowserClient;

typedef struct QELBrowserRuntime
{
    BOOL (*initialize)(const QELBrowserSettings* settings);
    void (*shutdown)(void);

    /* The browser comes into being within the message loop, as a child window with the given style. */
    BOOL(*create_browser)
    (HWND parent, DWORD style, const RECT* place, const wchar_t* url, const QELBrowserClient* client);
    void (*run_message_loop)(void);
    void (*quit_message_loop)(void);

    HWND (*get_window)(QELBrowser* browser);

    /* These two may be called on any thread, and don't wait. A browser also closes with its window. */
    void (*send_process_message)(QELBrowser* browser, const wchar_t* name, const wchar_t* first, const wchar_t* second);
    void (*close_browser)(QELBrowser* browser);

    BOOL (*has_switch)(const QELBrowserCommandLine* command_line, const wchar_t* name);
    void (*append_switch)(QELBrowserCommandLine* command_line, const wchar_t* name);
    void (*clear_menu)(QELBrowserMenu* menu);
} QELBrowserRuntime;

/* The library's one export, "QELGetBrowserRuntime". */
typedef const QELBrowserRuntime* (*QELGetBrowserRuntimeFunction)(void);

#ifdef __cplusplus
}
#endif
