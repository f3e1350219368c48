// Creation of native windows and controls with the program's default styles and font, and
// the hover-tracking window procedures. Every window is a Unicode window.
//
// Options are value-plus-presence: an absent member takes the default named beside it, a
// present one is used as given (also 0).
#pragma once
#ifdef _WIN32
#include "UiHandles.h"
#include "core/text/WideText.h"

#include <windows.h>
#include <commctrl.h>

#include <optional>

// A font argument that sends no WM_SETFONT at all.
inline const HFONT kNoFont = reinterpret_cast<HFONT>(static_cast<INT_PTR>(-1));
// The window property that tells whether mouse-leave tracking is armed.
inline constexpr wchar_t kHoverTrackProperty[] = L"3r0dqmz";

LRESULT CALLBACK HoverTrackingWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// The same, and WM_DESTROY also ends the message loop (PostQuitMessage(0)).
LRESULT CALLBACK HoverTrackingMainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// TrackMouseEvent; with TME_QUERY in flags, flags and hoverTime receive the current state.
bool TrackMouse(HWND window, DWORD& flags, DWORD& hoverTime);

struct TopLevelWindowOptions {
    DWORD exStyle = 0;
    std::optional<WideText> className{};  // "\r" "Window" and the performance counter: a class per window
    WideText text{};
    std::optional<DWORD> style{};         // clip styles, WS_OVERLAPPEDWINDOW, 0x1000, WS_VISIBLE unless hidden
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = 540;
    int height = 400;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;       // the program's module
    std::optional<HICON> icon{};          // the program's own icon resources, see the .cpp
    bool hidden = false;
    WNDPROC windowProc = HoverTrackingMainWindowProc;
    HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    HCURSOR cursor = nullptr;           // the standard arrow
};
[[nodiscard]] UniqueWindow CreateTopLevelWindow(const TopLevelWindowOptions& options = {});

// True when the class exists (the program's or the system's) or was registered; an existing
// class keeps its first procedure.
bool RegisterWindowClass(const WideText& className, WNDPROC windowProc = HoverTrackingWindowProc,
                         HICON icon = nullptr, HCURSOR cursor = nullptr,
                         HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));

struct EditBoxOptions {
    HINSTANCE instance = nullptr;
    DWORD exStyle = WS_EX_CLIENTEDGE;
    DWORD extraStyle = 0;
    int x = 0, y = 0, width = 64, height = 20;
    WideText text{};
    std::optional<HFONT> font{};  // gDefaultControlFont
    std::optional<WideText> cueText{};
    bool hidden = false;
    bool noTabStop = false;
};
HWND CreateEditBox(HWND parent, int controlId, const EditBoxOptions& options = {});

// Gets and dispatches this thread's messages until WM_QUIT; its exit code.
int RunMessageLoop();

// A hidden window that only receives messages (posted wake-ups, probes), its class
// registered on first use; null when it cannot be made.
HWND CreateMessageOnlyWindow(const wchar_t* className, WNDPROC proc);

// Alignment: 0 centre, 1 left (top), 2 right (bottom).
struct ButtonOptions {
    int x = 0, y = 0, width = 200, height = 40;
    WideText caption{};
    DWORD baseStyle = 0;  // the button type, e.g. BS_AUTOCHECKBOX
    int horizontalAlign = 0;
    int verticalAlign = 0;
    bool multiLine = false;
    bool leftText = false;
    bool pushLike = false;
    bool flat = false;
    DWORD exStyle = 0;
    std::optional<HFONT> font{};
    HINSTANCE instance = nullptr;
};
HWND CreateButton(HWND parent, int controlId, const ButtonOptions& options = {});

struct TreeViewCreateOptions {
    HINSTANCE instance = nullptr;
    std::optional<DWORD> baseStyle{};         // absent adds TVS_INFOTIP
    std::optional<DWORD> treeExStyle{};       // TVS_EX_DOUBLEBUFFER | TVS_EX_FADEINOUTEXPANDOS
    int x = 0, y = 0, width = 100, height = 120;
    DWORD exStyle = 0;
    std::optional<int> checkBoxMode{};        // -1 TVS_CHECKBOXES; bits 1, 2, 4 partial, exclusion, dimmed
    std::optional<int> scrollMode{};          // 1 no horizontal scroll, 2 no scroll
    std::optional<int> lineMode{};            // 1 lines, 2 full-row select
    std::optional<int> linesAtRoot{};         // these five: absent or 1 adds the style
    std::optional<int> buttons{};
    std::optional<int> alwaysShowSelection{};
    std::optional<int> editLabels{};
    std::optional<int> trackSelect{};
    std::optional<int> singleExpand{};        // only 1 adds the style
    std::optional<int> itemHeight{};
    int borderKind = 0;                     // 1..6, see the .cpp
    bool theme = true;
    std::optional<HFONT> font{};              // gDefaultControlFont; kNoFont for none
};
HWND CreateTreeView(HWND parent, int controlId, const TreeViewCreateOptions& options = {});

struct ListViewCreateOptions {
    HINSTANCE instance = nullptr;
    DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_SHAREIMAGELISTS;
    std::optional<DWORD> listExStyle{};       // see the .cpp
    int x = 0, y = 0, width = 100, height = 120;
    DWORD exStyle = 0;
    bool groupView = false;
    bool theme = true;
    std::optional<HFONT> font{};
    bool ownerDraw = false;
    bool hidden = false;
};
HWND CreateListView(HWND parent, int controlId, const ListViewCreateOptions& options = {});

// SetWindowTheme(window, "Explorer"): the result of that call.
HRESULT ApplyExplorerTheme(HWND window);
#endif
