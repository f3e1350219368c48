/*
 * Creates native windows and controls with the Win32 API: top-level windows with their classes,
 * edit boxes, buttons, tree views and list views, plus a message-only window and the thread's
 * message loop. Each creator turns its options struct into style bits, creates the window and then
 * sends it a font, where nullopt picks gDefaultControlFont and kNoFont sends none. Tree and list
 * views initialize the common controls first, once per process. The hover-tracking procedures ask
 * once per mouse entry to be told when the mouse leaves, keeping a window property as the mark.
 */
#include "NativeWindows.h"

#include "UiResources.h"

#include <uxtheme.h>

#include <string>
#include <vector>

namespace {

// OrProgram falls back to the executable's module when no instance is given.
HINSTANCE ProgramModule() { return GetModuleHandleW(nullptr); }
HINSTANCE OrProgram(HINSTANCE instance) { return instance ? instance : ProgramModule(); }
// A child window takes its control id through the HMENU parameter of CreateWindowExW.
HMENU ControlId(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

void EnsureCommonControls()
{
    // A function-local static is initialized once, so InitCommonControlsEx runs on the first call
    // only; its result is not used further.
    static const bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX),
                                 ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)done;
}

void SendFont(HWND window, std::optional<HFONT> font)
{
    // The TRUE argument to WM_SETFONT asks the control to redraw with the new font.
    HFONT f = font.value_or(gDefaultControlFont);
    if (window && f != kNoFont)
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
}

// Builds the name from "\rWindow" followed by the decimal digits of the performance counter. The
// digits are ASCII, so each one widens to char16_t unchanged, and calls made at different counter
// values get different names.
WideText GeneratedClassName()
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    std::u16string name = u"\rWindow";
    for (char digit : std::to_string(counter.QuadPart))
        name += char16_t(digit);
    return WideText(name);
}

HICON ProgramIcon(HINSTANCE instance)
{
    // Tries each resource name in turn and returns the first icon that loads; returns nullptr when
    // none does.
    const wchar_t* const names[] = {MAKEINTRESOURCEW(1), L"1", L"DEFAULT_ICON", MAKEINTRESOURCEW(0x81),
                                    MAKEINTRESOURCEW(0x80)};
    for (const wchar_t* name : names) {
        if (HICON icon = LoadIconW(instance, name))
            return icon;
    }
    return nullptr;
}

// Removes the string-named properties; atom-named ones belong to the system and stay.
BOOL CALLBACK CollectNamedProp(HWND, LPWSTR name, HANDLE, ULONG_PTR names)
{
    // A property named by an atom arrives as a pointer value whose high word is zero, so only real
    // strings are copied.
    if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0)
        reinterpret_cast<std::vector<std::wstring>*>(names)->emplace_back(name);
    return TRUE;
}

void RemoveNamedProps(HWND hwnd)
{
    // Names are copied into owned strings during the enumeration and removed only after it ends,
    // so the callback never changes the property list while it is being walked.
    std::vector<std::wstring> names;
    EnumPropsExW(hwnd, CollectNamedProp, reinterpret_cast<LPARAM>(&names));
    for (const auto& name : names)
        RemovePropW(hwnd, name.c_str());
}

void HandleHoverMessage(HWND hwnd, UINT msg)
{
    switch (msg) {
    case WM_MOUSEMOVE:
        // The property marks that a leave notice is already requested, so TrackMouseEvent runs
        // once per entry instead of on every move. WM_MOUSELEAVE clears the mark, and the next
        // move requests the notice again.
        if (!GetPropW(hwnd, kHoverTrackProperty)) {
            DWORD flags = TME_LEAVE;
            DWORD hoverTime = 0;
            TrackMouse(hwnd, flags, hoverTime);
            SetPropW(hwnd, kHoverTrackProperty, reinterpret_cast<HANDLE>(1));
        }
        break;
    case WM_MOUSELEAVE:
        SetPropW(hwnd, kHoverTrackProperty, nullptr);
        break;
    // Removing every string-named property here also drops the hover mark before the window goes.
    case WM_DESTROY:
        RemoveNamedProps(hwnd);
        break;
    default:
        break;
    }
}

DWORD TreeBorderExStyle(int kind)
{
    switch (kind) {
    case 1: return WS_EX_CLIENTEDGE;
    case 2: return WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME;
    case 3: return WS_EX_STATICEDGE;
    case 4: return WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME;
    case 6: return WS_EX_DLGMODALFRAME;
    default: return 0;
    }
}

// An absent option counts as on, and a given one only when it is exactly 1. For example, nullopt
// gives true, while 0 and 2 give false.
bool OnOrAbsent(std::optional<int> v) { return !v || *v == 1; }

} // namespace

LRESULT CALLBACK HoverTrackingWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    HandleHoverMessage(hwnd, msg);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK HoverTrackingMainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    HandleHoverMessage(hwnd, msg);
    // Same hover handling as above; in addition, destroying the main window posts WM_QUIT with
    // code 0, which ends RunMessageLoop.
    LRESULT result = DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_DESTROY)
        PostQuitMessage(0);
    return result;
}

// flags and hoverTime are in/out parameters: only for a TME_QUERY request are the values the
// system filled in copied back to the caller.
bool TrackMouse(HWND window, DWORD& flags, DWORD& hoverTime)
{
    TRACKMOUSEEVENT e{};
    e.cbSize = sizeof e;
    e.dwFlags = flags;
    e.hwndTrack = window;
    e.dwHoverTime = hoverTime;
    bool ok = TrackMouseEvent(&e) != FALSE;
    if (flags == TME_QUERY) {
        flags = e.dwFlags;
        hoverTime = e.dwHoverTime;
    }
    return ok;
}

bool RegisterWindowClass(const WideText& className, WNDPROC windowProc, HICON icon, HCURSOR cursor, HBRUSH background)
{
    std::wstring name = className.WStr();
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // A class already known under the program module, or among the system classes (null instance),
    // counts as success. The given procedure, icon, cursor and background are then not applied, so
    // the first registration under a name decides them.
    if (GetClassInfoExW(ProgramModule(), name.c_str(), &existing) || GetClassInfoExW(nullptr, name.c_str(), &existing))
        return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // CS_DBLCLKS lets the window receive double-click messages, and the redraw styles repaint it
    // whole on resize.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = ProgramModule();
    wc.hIcon = icon ? icon : LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    // The pointer comes from name, which outlives the RegisterClassExW call that reads it.
    wc.lpszClassName = name.c_str();
    return RegisterClassExW(&wc) != 0;
}

UniqueWindow CreateTopLevelWindow(const TopLevelWindowOptions& o)
{
    HINSTANCE instance = OrProgram(o.instance);
    // Without a class name, each window gets its own freshly generated class, registered with this
    // call's procedure and icon.
    WideText className = o.className ? *o.className : GeneratedClassName();
    // A given style replaces the default completely, so o.hidden only affects the default style.
    DWORD style = o.style ? *o.style
                          : WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW | 0x1000 | (o.hidden ? 0 : WS_VISIBLE);
    HICON icon = o.icon ? *o.icon : ProgramIcon(instance);
    if (!RegisterWindowClass(className, o.windowProc, icon, o.cursor, o.background))
        return {};
    UniqueWindow window(CreateWindowExW(o.exStyle, className.WStr().c_str(), o.text.WStr().c_str(), style, o.x, o.y,
                                        o.width, o.height, o.parent, o.menu, instance, nullptr));
    if (!window)
        return {};
    UpdateWindow(window.Get());
    // The small icon is the given icon, else the parent's small icon. With neither, no WM_SETICON
    // is sent; a parent with no small icon yields a null icon.
    HICON small = o.icon ? *o.icon : nullptr;
    if (!o.icon && o.parent)
        small = reinterpret_cast<HICON>(SendMessageW(o.parent, WM_GETICON, ICON_SMALL, 0));
    if (o.icon || o.parent)
        SendMessageW(window.Get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    return window;
}

HWND CreateEditBox(HWND parent, int controlId, const EditBoxOptions& o)
{
    // The control is visible and a tab stop unless the options say otherwise, and extraStyle is
    // added on top.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (o.hidden ? 0 : WS_VISIBLE) |
                  (o.noTabStop ? 0 : WS_TABSTOP) | o.extraStyle;
    HWND edit = CreateWindowExW(o.exStyle, L"Edit", o.text.WStr().c_str(), style, o.x, o.y, o.width, o.height, parent,
                                ControlId(controlId), OrProgram(o.instance), nullptr);
    if (!edit)
        return nullptr;
    SendFont(edit, o.font);
    if (o.cueText)
        SendMessageW(edit, EM_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(o.cueText->WStr().c_str()));
    return edit;
}

HWND CreateButton(HWND parent, int controlId, const ButtonOptions& o)
{
    static constexpr DWORD kHorizontal[] = {BS_CENTER, BS_LEFT, BS_RIGHT};
    static constexpr DWORD kVertical[] = {BS_VCENTER, BS_TOP, BS_BOTTOM};
    DWORD style = o.baseStyle | WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | BS_NOTIFY;
    // Alignment values outside 0..2 add no bits; 0 selects centring in both directions.
    if (o.horizontalAlign >= 0 && o.horizontalAlign <= 2)
        style |= kHorizontal[o.horizontalAlign];
    if (o.verticalAlign >= 0 && o.verticalAlign <= 2)
        style |= kVertical[o.verticalAlign];
    style |= (o.multiLine ? BS_MULTILINE : 0) | (o.leftText ? BS_LEFTTEXT : 0) | (o.pushLike ? BS_PUSHLIKE : 0) |
             (o.flat ? BS_FLAT : 0);
    HWND button = CreateWindowExW(o.exStyle, L"Button", o.caption.WStr().c_str(), style, o.x, o.y, o.width, o.height,
                                  parent, ControlId(controlId), OrProgram(o.instance), nullptr);
    // A failed creation returns nullptr; SendFont skips a null window.
    SendFont(button, o.font);
    return button;
}

HWND CreateTreeView(HWND parent, int controlId, const TreeViewCreateOptions& o)
{
    EnsureCommonControls();
    DWORD style = o.baseStyle.value_or(TVS_INFOTIP);
    DWORD treeEx = o.treeExStyle.value_or(TVS_EX_DOUBLEBUFFER | TVS_EX_FADEINOUTEXPANDOS);
    if (o.checkBoxMode) {
        int mode = *o.checkBoxMode;
        // Mode -1 uses the plain TVS_CHECKBOXES style. Other values are bit flags for the extended
        // checkbox kinds: 1 partial, 2 exclusion, 4 dimmed. For example, 3 gives partial and
        // exclusion.
        if (mode == -1) {
            style |= TVS_CHECKBOXES;
        } else {
            treeEx |= ((mode & 1) ? TVS_EX_PARTIALCHECKBOXES : 0) | ((mode & 2) ? TVS_EX_EXCLUSIONCHECKBOXES : 0) |
                      ((mode & 4) ? TVS_EX_DIMMEDCHECKBOXES : 0);
        }
    }
    if (o.scrollMode == 1)
        style |= TVS_NOHSCROLL;
    else if (o.scrollMode == 2)
        style |= TVS_NOSCROLL;
    if (o.lineMode == 1)
        style |= TVS_HASLINES;
    else if (o.lineMode == 2)
        style |= TVS_FULLROWSELECT;
    // Options read through OnOrAbsent default to on, singleExpand needs exactly 1, and any item
    // height adds TVS_NONEVENHEIGHT so that odd heights are kept.
    style |= (OnOrAbsent(o.linesAtRoot) ? TVS_LINESATROOT : 0) | (OnOrAbsent(o.buttons) ? TVS_HASBUTTONS : 0) |
             (OnOrAbsent(o.alwaysShowSelection) ? TVS_SHOWSELALWAYS : 0) |
             (OnOrAbsent(o.editLabels) ? TVS_EDITLABELS : 0) | (OnOrAbsent(o.trackSelect) ? TVS_TRACKSELECT : 0) |
             (o.singleExpand == 1 ? TVS_SINGLEEXPAND : 0) | (o.itemHeight ? TVS_NONEVENHEIGHT : 0);
    if (o.borderKind == 5)
        style |= WS_BORDER;
    style |= WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    HWND tree = CreateWindowExW(o.exStyle | TreeBorderExStyle(o.borderKind), WC_TREEVIEWW, L"", style, o.x, o.y,
                                o.width, o.height, parent, ControlId(controlId), OrProgram(o.instance), nullptr);
    if (!tree)
        return nullptr;
    // The extended style is sent only when nonzero. When it is sent, TVS_EX_NOSINGLECOLLAPSE and
    // TVS_EX_DRAWIMAGEASYNC are always added to it.
    if (treeEx)
        SendMessageW(tree, TVM_SETEXTENDEDSTYLE, 0, treeEx | TVS_EX_NOSINGLECOLLAPSE | TVS_EX_DRAWIMAGEASYNC);
    if (o.itemHeight)
        SendMessageW(tree, TVM_SETITEMHEIGHT, WPARAM(*o.itemHeight), 0);
    if (o.theme)
        ApplyExplorerTheme(tree);
    SendFont(tree, o.font);
    return tree;
}

HWND CreateListView(HWND parent, int controlId, const ListViewCreateOptions& o)
{
    EnsureCommonControls();
    // Without an explicit value, the list gets checkboxes, full-row selection and double
    // buffering. An explicit 0 sends no extended style at all.
    DWORD listEx = o.listExStyle.value_or(LVS_EX_SUBITEMIMAGES | LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER |
                                          LVS_EX_LABELTIP | LVS_EX_TRANSPARENTSHADOWTEXT | LVS_EX_FULLROWSELECT |
                                          LVS_EX_CHECKBOXES | LVS_EX_AUTOCHECKSELECT);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (o.hidden ? 0 : WS_VISIBLE) | o.style |
                  (o.ownerDraw ? LVS_OWNERDRAWFIXED : 0);
    HWND list = CreateWindowExW(o.exStyle, WC_LISTVIEWW, L"", style, o.x, o.y, o.width, o.height, parent,
                                ControlId(controlId), OrProgram(o.instance), nullptr);
    if (!list)
        return nullptr;
    if (listEx)
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, listEx);
    if (o.groupView)
        SendMessageW(list, LVM_ENABLEGROUPVIEW, TRUE, 0);
    if (o.theme)
        ApplyExplorerTheme(list);
    SendFont(list, o.font);
    return list;
}

HRESULT ApplyExplorerTheme(HWND window) { return SetWindowTheme(window, L"Explorer", nullptr); }

HWND CreateMessageOnlyWindow(const wchar_t* className, WNDPROC proc)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    RegisterClassW(&wc);  // fails harmlessly when the class is already there
    // HWND_MESSAGE makes the window message-only: it is never shown and exists only to receive
    // sent and posted messages.
    return CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

int RunMessageLoop()
{
    MSG msg{};
    // GetMessageW returns 0 for WM_QUIT and -1 on error, and both end the loop. After WM_QUIT,
    // msg.wParam holds the code given to PostQuitMessage.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}
