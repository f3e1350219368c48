#include "FindWindow.h"

#include "AuxWindow.h"
#include "DetailPanel.h"
#include "MainForm.h"
#include "Seams.h"

#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/ModalWindow.h"
#include "core/ui/RichEdit.h"
#include "core/ui/UiState.h"
#include "core/ui/WindowCalls.h"

#include <commctrl.h>
#include <commdlg.h>
#include <optional>
#include <richedit.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>

std::array<int, 8> gFindOptions{};
int gFindWindowClosed = 1;

namespace {

HWND gFindWindow = nullptr;
WNDPROC gFindTextPrevProc = nullptr;
bool gFindPassRunning = false;

struct Caption {
    int id;
    std::u16string_view english, simplified, traditional;
};
const Caption kCaptions[] = {
    {kFindTextLabelId, u"Find:", u"查找:", u"尋找:"},
    {kFindRangeLabelId, u"Range:", u"范围:", u"範圍:"},
    {kFindFormIdBox, u"FormID", u"FormID", u"FormID"},
    {kFindEditorIdBox, u"EDID", u"EDID", u"EDID"},
    {kFindNameBox, u"Name", u"Name", u"Name"},
    {kFindEnglishBox, u"English", u"English", u"English"},
    {kFindExactBox, u"Exactly match:", u"完全匹配:", u"完全匹配:"},
    {kFindWorkLabelId, u"Work:", u"工作:", u"工作:"},
    {kFindGenerateBox, u"Generate code, Last ways", u"生成代码（以最后一次菜单选择的方式）",
     u"生成代碼（以最後一次菜單選擇的方式）"},
    {kFindSearchAllBox, u"Search All:", u"搜索全部:", u"搜尋全部:"},
    {kFindUpButtonId, u"Find Up", u"向上查找", u"向上尋找"},
    {kFindDownButtonId, u"Find Down", u"向下查找", u"向下尋找"},
};

// Check box -> its gFindOptions index, and whether a check means 0 (the column boxes).
struct OptionBox {
    int id;
    int option;
    bool inverted;
};
const OptionBox kOptionBoxes[] = {
    {kFindFormIdBox, 1, true},  {kFindEditorIdBox, 2, true}, {kFindNameBox, 3, true},     {kFindExactBox, 4, false},
    {kFindGenerateBox, 5, false}, {kFindSearchAllBox, 6, false}, {kFindEnglishBox, 7, true},
};

// The searched columns in their order: option index, gRecordListColumns index, status prefix.
struct SearchColumn {
    int option;
    int column;
    std::u16string_view prefix;
};
const SearchColumn kSearchColumns[] = {
    {1, 1, u"FormID:"}, {2, 2, u"EDID:"}, {3, 3, u"Name:"}, {7, 4, u"English:"}};

WideText UiText(std::u16string_view english, std::u16string_view simplified, std::u16string_view traditional)
{
    return WideText(ChooseUiText16(english, simplified, traditional));
}

void SetStatus(const std::u16string& text)
{
    if (gFindWindow)
        SetWindowTextW(GetDlgItem(gFindWindow, kFindStatusId), reinterpret_cast<const wchar_t*>(text.c_str()));
}

std::u16string FindText()
{
    return gFindWindow ? ControlText16(GetDlgItem(gFindWindow, kFindTextId)) : std::u16string();
}

std::u16string Decimal(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

const wchar_t* Wide(const std::u16string& s)
{
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

bool CellMatches(const std::u16string& cell, const std::u16string& text, bool exact)
{
    if (cell.empty() || cell[0] == u'\0')
        return false;
    if (exact)
        return std::u16string_view(cell.c_str()) == std::u16string_view(text);
    return StrStrIW(Wide(cell), Wide(text)) != nullptr;
}

int CurrentRow(HWND list)
{
    int row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    if (row < 0)
        row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    return row;
}

void SelectOnly(HWND list, int row, bool scroll)
{
    LVITEMW state{};
    if (!(GetWindowLongPtrW(list, GWL_STYLE) & LVS_SINGLESEL)) {
        state.stateMask = LVIS_SELECTED;
        state.state = 0;
        // Row by row while few are selected: clearing every row of a large virtual list at
        // once costs the list a walk over all of them, at each hit of a pass. The one row a
        // hit before selected is the focused one, found without a walk (asking for the next
        // selected row walks the rows up to it and on to the end).
        const LRESULT selected = SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0);
        const int focused = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED | LVNI_SELECTED));
        if (selected == 1 && focused >= 0) {
            if (focused != row)
                SendMessageW(list, LVM_SETITEMSTATE, WPARAM(focused), LPARAM(&state));
        } else if (selected > 64) {
            SendMessageW(list, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&state));
        } else {
            for (int r = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); r >= 0;
                 r = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(r), LVNI_SELECTED)))
                if (r != row)
                    SendMessageW(list, LVM_SETITEMSTATE, WPARAM(r), LPARAM(&state));
        }
    }
    // The focus first, so that the selection's notice finds the row focused and selected.
    state.stateMask = LVIS_FOCUSED;
    state.state = LVIS_FOCUSED;
    if (scroll) {
        SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&state));
    } else {
        // Wine's list view scrolls to a newly focused row and draws itself there, whatever
        // its own redraw state: most of a pass's time per hit. Marked as not drawn (what
        // WM_SETREDRAW does by default) for that one call, the list only moves its scroll
        // position; the pass draws it when it lets the list draw.
        DefWindowProcW(list, WM_SETREDRAW, FALSE, 0);
        SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&state));
        DefWindowProcW(list, WM_SETREDRAW, TRUE, 0);
    }
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&state));
    SendMessageW(list, LVM_SETSELECTIONMARK, 0, LPARAM(row));
    if (scroll)
        ListViewEnsureVisible(list, row, false);
}

// Lets waiting messages run (a click on the frame's close box, a main window that closes).
// Painting runs at most every 50 ms: a pass over many hits would spend its time repainting.
bool PumpOnce()
{
    static ULONGLONG lastPaint = 0;
    const ULONGLONG now = GetTickCount64();
    UINT what = PM_REMOVE;
    if (now - lastPaint >= 50)
        lastPaint = now;
    else
        what |= PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, what)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return false;
        }
        if (!gFindWindow || !IsDialogMessageW(gFindWindow, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

// One step from a row on, towards the end of its direction (no wrap); -1 without a hit. The
// hit is scrolled into view unless the caller does that itself.
int FindInListFrom(HWND list, int start, bool down, bool scroll = true)
{
    const std::u16string text = FindText();
    if (text.empty() || !list)
        return -1;
    SetStatus(ChooseUiText16(u"Start Find...", u"开始查找...", u"開始尋找..."));
    if (!PumpOnce() || gFindWindowClosed || !IsWindow(list) || gShuttingDown)
        return -1;
    const int count = ListViewGetItemCount(list);
    if (count <= 0)
        return -1;
    const bool exact = gFindOptions[4] != 0;
    for (int row = start; row >= 0 && row < count; row += down ? 1 : -1)
        for (const SearchColumn& c : kSearchColumns) {
            if (gFindOptions[std::size_t(c.option)] != 0)
                continue;
            if (!CellMatches(gSeams.RecordListCell(list, row, gRecordListColumns[std::size_t(c.column)]), text, exact))
                continue;
            SelectOnly(list, row, scroll);
            SetStatus(std::u16string(c.prefix) + Decimal(row));
            return row;
        }
    SetStatus(ChooseUiText16(u"Not find...", u"未找到...", u"未找到..."));
    return -1;
}

// One step from the row after the current one; at the end of its direction it wraps once.
int FindInList(HWND list, int current, bool down)
{
    const int count = list ? ListViewGetItemCount(list) : 0;
    const int start = down ? (current < 0 || current >= count - 1 ? 0 : current + 1)
                           : (current > 0 && current < count ? current - 1 : count - 1);
    return FindInListFrom(list, start, down);
}

// The batch code page, as a click on its tab shows it.
void ShowBatchCodePage()
{
    HWND tabs = gForm.DetailTabs;
    if (!tabs || int(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) >= kPageBatchCode)
        return;
    SendMessageW(tabs, TCM_SETCURSEL, kPageBatchCode, 0);
    OnDetailTabChanged();
}

void RunActionOnRow(HWND list, int row)
{
    const std::u16string type = gSeams.RecordListCell(list, row, gRecordListColumns[0]);
    const std::uint32_t mask = gSeams.CommandMaskOfType(WideToCodePage(WideText(type), 0));
    gSeams.RunRecordAction(mask, false, true);
}

int TypeTab()
{
    return gForm.RecordTypeTabs ? int(SendMessageW(gForm.RecordTypeTabs, TCM_GETCURSEL, 0, 0)) : -1;
}

// The drawing of the code editors and of the list is held over a pass and let go about every
// 100 ms: each hit changes an editor, and wine's rich edit draws itself whole at each change;
// the list scrolls under each hit without drawing (see SelectOnly). When a draw is slow (a
// busy machine) the next waits four times as long as it took, so drawing stays at most a
// fifth of the pass instead of taking over from the hits.
class PassDrawing {
public:
    explicit PassDrawing(HWND list) : list_(list) { Hold(); }
    ~PassDrawing() { Release(); }
    PassDrawing(const PassDrawing&) = delete;
    PassDrawing& operator=(const PassDrawing&) = delete;
    // True when the editors and the list drew.
    bool Tick()
    {
        const ULONGLONG start = GetTickCount64();
        if (start - since_ < wait_)
            return false;
        Release();
        for (HWND window : {gForm.BatchCodeEditor, gForm.SecondCodeBox, list_})
            if (window && IsWindow(window))
                UpdateWindow(window);
        Hold();
        wait_ = std::max<ULONGLONG>(kLeast, 4 * (since_ - start));
        return true;
    }

private:
    void Hold()
    {
        batch_.emplace(gForm.BatchCodeEditor);
        second_.emplace(gForm.SecondCodeBox);
        list_held_.emplace(list_);
        since_ = GetTickCount64();
    }
    // The list whole, its scroll bar too: its scroll position moved with nothing drawn.
    void Release()
    {
        batch_.reset();
        second_.reset();
        list_held_.reset();
        if (list_ && IsWindow(list_))
            RedrawWindow(list_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    static constexpr ULONGLONG kLeast = 100;
    HWND list_;
    std::optional<HeldRedraw> batch_, second_, list_held_;
    ULONGLONG since_ = 0, wait_ = kLeast;
};

// Every hit in one pass over every row once, from the top down or the bottom up, whichever
// row is current. It ends early when the find window or the list goes, or the list is
// refilled under it (a scan, another type tab). Each hit is selected; the list scrolls to the
// latest one as the editors draw and at the end: wine's list view draws itself whole at
// each scroll, which cost a pass more than all else.
void SearchAllInList(HWND list, bool down)
{
    const int count = ListViewGetItemCount(list);
    const int tab = TypeTab();
    int start = down ? 0 : count - 1;
    int shown = -1;
    gFindPassRunning = true;
    {
        PassDrawing drawing(list);
        for (;;) {
            const int hit = FindInListFrom(list, start, down, false);
            if (hit < 0)
                break;
            shown = hit;
            RunActionOnRow(list, hit);
            if (drawing.Tick() && IsWindow(list)) {
                ListViewEnsureVisible(list, hit, false);
                shown = -1;
            }
            if ((down && hit == count - 1) || (!down && hit == 0))
                break;
            if (!PumpOnce() || gFindWindowClosed || gShuttingDown || !IsWindow(list) || gSeams.ScanActive() ||
                FindTarget().control != list || ListViewGetItemCount(list) != count || TypeTab() != tab)
                break;
            start = down ? hit + 1 : hit - 1;
        }
    }
    if (shown >= 0 && IsWindow(list) && ListViewGetItemCount(list) == count)
        ListViewEnsureVisible(list, shown, false);
    gFindPassRunning = false;
}

int LineOf(HWND edit, int position)
{
    return int(SendMessageW(edit, EM_EXLINEFROMCHAR, 0, position));
}

void ReportLine(HWND edit, int position)
{
    SetStatus(u"The " + Decimal(LineOf(edit, position)) + u"th line");
}

void FindInCodeBox(HWND edit, bool down)
{
    const std::u16string text = FindText();
    if (text.empty())
        return;
    const bool exact = gFindOptions[4] != 0;
    CHARRANGE selection{};
    SendMessageW(edit, EM_EXGETSEL, 0, LPARAM(&selection));
    if (down) {
        FINDTEXTEXW find{};
        find.chrg.cpMin = selection.cpMax;
        find.chrg.cpMax = -1;
        find.lpstrText = Wide(text);
        const int at = int(SendMessageW(edit, EM_FINDTEXTEXW, FR_DOWN | (exact ? FR_MATCHCASE : 0), LPARAM(&find)));
        if (at < 0) {
            SetStatus(u"Not find...");
            return;
        }
        SendMessageW(edit, EM_EXSETSEL, 0, LPARAM(&find.chrgText));
        ReportLine(edit, at);
        return;
    }
    const int at = FindInRichEditUp(edit, text, selection.cpMin, exact);
    if (at < 0) {
        SetStatus(u"Not find...");
        return;
    }
    CHARRANGE hit{at - 1, at - 1 + LONG(text.size())};
    SendMessageW(edit, EM_EXSETSEL, 0, LPARAM(&hit));
    ReportLine(edit, at - 1);
}

void OnFind(bool down)
{
    if (gFindPassRunning)
        return;  // a click during a Search All pass: the pass goes on alone
    const FindTargetResult target = FindTarget();
    if (target.kind == 2) {
        FindInCodeBox(target.control, down);
        return;
    }
    if (target.kind != 1 || ListViewGetItemCount(target.control) <= 0 || gSeams.ScanActive())
        return;
    HWND list = target.control;
    if (!gFindOptions[5]) {
        FindInList(list, CurrentRow(list), down);
        return;
    }
    ShowBatchCodePage();
    if (gFindOptions[6]) {
        SearchAllInList(list, down);
        return;
    }
    const int hit = FindInList(list, CurrentRow(list), down);
    if (hit >= 0 && IsWindow(list))
        RunActionOnRow(list, hit);
}

// Enter runs Find Down and Shift+Enter Find Up; the key goes no further.
LRESULT CALLBACK FindTextProc(HWND box, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_KEYDOWN && wp == VK_RETURN) {
        if (GetKeyState(VK_SHIFT) < 0)
            OnFindUp();
        else
            OnFindDown();
        return 0;
    }
    if (msg == WM_CHAR && (wp == L'\r' || wp == L'\n'))
        return 0;
    if (msg == WM_GETDLGCODE && lp && reinterpret_cast<const MSG*>(lp)->wParam == VK_RETURN)
        return DLGC_WANTALLKEYS;
    return CallWindowProcW(gFindTextPrevProc, box, msg, wp, lp);
}

void OnCreated(HWND window)
{
    gFindWindow = window;
    const DWORD check = WS_TABSTOP | BS_AUTOCHECKBOX;
    auto label = [&](int id, int x, int y, int w) { AddControl(window, L"STATIC", W(u""), SS_LEFT, x, y, w, 16, id); };
    label(kFindTextLabelId, 8, 11, 44);
    HWND box = AddControl(window, L"EDIT", W(u""), WS_TABSTOP | ES_AUTOHSCROLL, 54, 8, 362, 21, kFindTextId,
                          WS_EX_CLIENTEDGE);
    gFindTextPrevProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FindTextProc)));
    label(kFindRangeLabelId, 8, 36, 44);
    AddControl(window, L"BUTTON", W(u""), check, 54, 34, 64, 18, kFindFormIdBox);
    AddControl(window, L"BUTTON", W(u""), check, 120, 34, 52, 18, kFindEditorIdBox);
    AddControl(window, L"BUTTON", W(u""), check, 174, 34, 54, 18, kFindNameBox);
    AddControl(window, L"BUTTON", W(u""), check, 230, 34, 66, 18, kFindEnglishBox);
    AddControl(window, L"BUTTON", W(u""), check, 300, 34, 116, 18, kFindExactBox);
    label(kFindWorkLabelId, 8, 58, 44);
    AddControl(window, L"BUTTON", W(u""), check, 54, 56, 240, 18, kFindGenerateBox);
    AddControl(window, L"BUTTON", W(u""), check, 300, 56, 116, 18, kFindSearchAllBox);
    label(kFindStatusId, 8, 84, 210);
    AddControl(window, L"BUTTON", W(u""), WS_TABSTOP | BS_PUSHBUTTON, 226, 79, 92, 24, kFindUpButtonId);
    AddControl(window, L"BUTTON", W(u""), WS_TABSTOP | BS_PUSHBUTTON, 324, 79, 92, 24, kFindDownButtonId);
    CentreOnCursor(window);
    for (const Caption& c : kCaptions)
        SetWindowTextW(GetDlgItem(window, c.id), UiText(c.english, c.simplified, c.traditional).WStr().c_str());
    for (const OptionBox& b : kOptionBoxes) {
        const bool on = b.inverted ? gFindOptions[std::size_t(b.option)] == 0 : gFindOptions[std::size_t(b.option)] != 0;
        SendMessageW(GetDlgItem(window, b.id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    EnableWindow(GetDlgItem(window, kFindSearchAllBox), gFindOptions[5] != 0);
    ApplyUiFont(window, {kFindTextId, kFindFormIdBox, kFindEditorIdBox, kFindNameBox, kFindEnglishBox, kFindExactBox,
                         kFindGenerateBox, kFindSearchAllBox, kFindUpButtonId, kFindDownButtonId, kFindTextLabelId,
                         kFindRangeLabelId, kFindWorkLabelId, kFindStatusId});
    gFindWindowClosed = 0;
}

void OnBoxClicked(HWND window, const OptionBox& b)
{
    const bool on = SendMessageW(GetDlgItem(window, b.id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    gFindOptions[std::size_t(b.option)] = b.inverted ? (on ? 0 : 1) : (on ? 1 : 0);
    if (b.id == kFindGenerateBox)
        EnableWindow(GetDlgItem(window, kFindSearchAllBox), on);
}

LRESULT CALLBACK FindWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        OnCreated(window);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wp) != BN_CLICKED)
            break;
        if (LOWORD(wp) == kFindUpButtonId) {
            OnFindUp();
            return 0;
        }
        if (LOWORD(wp) == kFindDownButtonId) {
            OnFindDown();
            return 0;
        }
        for (const OptionBox& b : kOptionBoxes)
            if (LOWORD(wp) == b.id) {
                OnBoxClicked(window, b);
                return 0;
            }
        break;
    case WM_DESTROY:
        gFindWindowClosed = 1;
        gFindWindow = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, msg, wp, lp);
}

} // namespace

void OpenFindContentWindow()
{
    // Asked for again, the open window comes to the front, ready for a new text.
    if (gFindWindow && IsWindow(gFindWindow)) {
        BringWindowToFront(gFindWindow);
        SetFocus(GetDlgItem(gFindWindow, kFindTextId));
        return;
    }
    if (!RegisterAuxWindowClass(kFindWindowClass, FindWindowProc))
        return;
    HWND window = CreateWindowExW(0, kFindWindowClass, L"Find Content", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 437,
                                  138, gMainWindowHandle, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return;
    KeepFocusAcrossActivation(window);
    ShowWindow(window, SW_SHOW);
    SetFocus(GetDlgItem(window, kFindTextId));
}

HWND FindContentWindowHandle()
{
    return gFindWindow;
}

FindTargetResult FindTarget()
{
    auto shown = [](HWND h) { return h && IsWindowVisible(h); };
    if (shown(gForm.TypeRecordList))
        return {1, gForm.TypeRecordList};
    if (shown(gForm.RecordList))
        return {1, gForm.RecordList};
    if (shown(gForm.TypeCodeBox))
        return {2, gForm.TypeCodeBox};
    return {};
}

int FindInListDown(HWND list, int current)
{
    return FindInList(list, current, true);
}

int FindInListUp(HWND list, int current)
{
    return FindInList(list, current, false);
}

int FindInRichEditUp(HWND edit, const std::u16string& text, int end, bool exact)
{
    if (text.empty() || end <= 0)
        return -1;
    std::u16string whole(RichEditGetText(edit, true).View());
    for (std::size_t at = whole.find(u"\r\n"); at != std::u16string::npos; at = whole.find(u"\r\n", at))
        whole.erase(at, 1);
    const int n = int(text.size());
    const int last = std::min(end - 1, int(whole.size()) - n);
    for (int at = last; at >= 0; --at) {
        const bool same = exact ? whole.compare(std::size_t(at), std::size_t(n), text) == 0
                                : StrCmpNIW(reinterpret_cast<const wchar_t*>(whole.c_str() + at), Wide(text), n) == 0;
        if (same)
            return at + 1;
    }
    return -1;
}

void OnFindDown()
{
    OnFind(true);
}

void OnFindUp()
{
    OnFind(false);
}
