/*
 * Runs the record-type filter window: a toolbar and a hidden multiline edit box for typing the
 * filter by hand. The toolbar holds display-mode buttons, a custom-edit toggle, OK, six group
 * buttons, a default button and one check button per FilterRecordTypes row. ShowTypeFilterWindow
 * builds the window, fills the toolbar from gTypeFilter and sizes the window. Toolbar clicks
 * arrive as NM_CLICK in TypeFilterWindowProc, and OnTypeFilterToolbarClick routes them by command
 * id. Button rows are broken by BreakRows on every WM_SIZE. The three handles live in globals that
 * WM_DESTROY clears.
 */
#include "orvane/browser/TypeFilterWindow.h"

#include "orvane/browser/PluginScan.h"
#include "orvane/browser/RecordTypeTable.h"
#include "orvane/browser/ScanText.h"
#include "orvane/browser/TypeFilterText.h"

#include "core/settings/IniDocument.h"
#include "core/text/CodePage.h"
#include "core/ui/ImageList.h"
#include "core/ui/ModalWindow.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/Toolbar.h"
#include "core/ui/WindowCalls.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/ShellPictures.h"
#include "orvane/shell/StartRoutine.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

HWND gTypeFilterWindow = nullptr;
HWND gTypeFilterToolbar = nullptr;
HWND gTypeFilterEdit = nullptr;
// Mode 0..3; it is also the offset of the pressed display button from kTypeFilterShowSignature.
int gTypeFilterDisplay = 0;

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 500;

// Images 0..6 the categories, 7 "Default type", 8..11 the display modes, 12 "Custom Edit", 13 "OK".
struct Tile {
    // A generated 16x16 icon is made from this colour and mark; the array position is the image
    // index the buttons use.
    COLORREF colour;
    const wchar_t* mark;
};
constexpr Tile kTiles[14] = {
    {RGB(120, 120, 120), L"\u00B7"}, {RGB(40, 110, 170), L"E"},  {RGB(150, 100, 30), L"N"},
    {RGB(130, 60, 150), L"M"},       {RGB(40, 130, 60), L"A"},   {RGB(180, 80, 40), L"C"},
    {RGB(90, 90, 60), L"P"},         {RGB(200, 50, 80), L"D"},   {RGB(60, 60, 60), L"#"},
    {RGB(170, 40, 40), L"S"},        {RGB(170, 40, 40), L"T"},   {RGB(40, 90, 170), L"E"},
    {RGB(30, 150, 110), L"\u2026"},  {RGB(40, 140, 40), L"\u221A"},
};

// Converts to code page 936 bytes, the form ChooseUiTextWide takes for the Chinese alternative.
std::string Gbk(std::u16string_view text)
{
    return WideToCodePage(W(text), 936);
}

WideText UiText(std::u16string_view english, std::u16string_view chinese)
{
    // The English text is converted with 1252 and the Chinese with 936, and ChooseUiTextWide picks
    // one of them.
    return ChooseUiTextWide(WideToCodePage(W(english), 1252), Gbk(chinese));
}

WideText Ascii(std::string_view text)
{
    // Each byte becomes one UTF-16 unit, so an ASCII signature reads unchanged.
    return WideText(std::u16string(text.begin(), text.end()));
}

WideText TypeButtonText(const RecordTypeRow& row)
{
    // Modes 1 and 2 both start from the Chinese name. Any value other than 1, 2 or 3 shows the
    // signature.
    switch (gTypeFilterDisplay) {
    case 1: return WideText(row.chinese);
    case 2: return ToTraditionalChinese(WideText(row.chinese));
    case 3: return WideText(row.english);
    default: return Ascii(row.signature);
    }
}

int TypeButtonId(std::size_t row)
{
    // Type button ids start at 1, so row 0 is id 1. They stay below the group ids from 1001 while
    // the table has fewer than 1001 rows.
    return int(row) + 1;
}

bool Checked(int id)
{
    return ToolbarIsButtonChecked(gTypeFilterToolbar, id);
}

void SetChecked(int id, bool checked)
{
    if (checked)
        ToolbarSetStateBits(gTypeFilterToolbar, id, TBSTATE_CHECKED);
    else
        ToolbarClearStateBits(gTypeFilterToolbar, id, TBSTATE_CHECKED);
}

std::string EditText()
{
    return WideToUtf8(GetControlTextWide(gTypeFilterEdit));
}

void SetEditText(std::string_view text)
{
    SetControlTextWide(gTypeFilterEdit, Utf8ToWide(text, false));
}

std::string CheckedTypes()
{
    // Signatures of the checked type buttons, in table order, joined by "|"; nothing checked gives
    // the empty text.
    std::vector<std::string> checked;
    for (std::size_t i = 0; i < FilterRecordTypes.size(); ++i)
        if (Checked(TypeButtonId(i)))
            checked.push_back(FilterRecordTypes[i].signature);
    return JoinTypeFilter(checked);
}

bool InPieces(const std::vector<std::string>& pieces, std::string_view signature)
{
    // Matches whole pieces only, and case counts.
    return std::find(pieces.begin(), pieces.end(), signature) != pieces.end();
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    // Only ASCII letters are folded; strings of different lengths never match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

void MakeCategoryIcons()
{
    // The image list is filled only on the first call, so later windows reuse the same 14 icons.
    if (gRecordTypeIcons.ImageCount() > 0)
        return;
    gRecordTypeIcons.Create(16, 16);
    for (const Tile& t : kTiles)
        gRecordTypeIcons.AddIcon(MakeTileIcon(t.colour, t.mark));
}

// The buttons go in with one message: under wine each insert lays out every button again.
class ButtonBatch {
public:
    void Add(int id, BYTE style, const WideText& text, int image, bool checked = false)
    {
        // Send takes pointers into texts_ only after every Add. Growing the vector can move a
        // string, and its c_str with it, when the string is stored inline.
        texts_.push_back(text.WStr());
        TBBUTTON b{};
        b.iBitmap = image;
        b.idCommand = id;
        b.fsState = BYTE(TBSTATE_ENABLED | (checked ? TBSTATE_CHECKED : 0));
        b.fsStyle = style;
        buttons_.push_back(b);
    }
    void AddSeparator()
    {
        // An empty text keeps texts_ at the same index as buttons_.
        texts_.emplace_back();
        TBBUTTON b{};
        b.fsStyle = BTNS_SEP;
        buttons_.push_back(b);
    }
    void Send(HWND toolbar)
    {
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i].fsStyle != BTNS_SEP)
                buttons_[i].iString = reinterpret_cast<INT_PTR>(texts_[i].c_str());
        SendMessageW(toolbar, TB_ADDBUTTONSW, WPARAM(buttons_.size()), reinterpret_cast<LPARAM>(buttons_.data()));
    }

private:
    std::vector<TBBUTTON> buttons_;
    std::vector<std::wstring> texts_;
};

// The toolbar's own wrapping lets a row hang past its right edge by up to half the widest
// button (wine wraps as if every button were as wide as the widest), so the rows are broken
// here, by each button's laid-out width: each ends with the last item that fits the width.
// By place: the separators all share command id 0.
void SetItemState(HWND bar, int index, BYTE state)
{
    TBBUTTONINFOW info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_BYINDEX | TBIF_STATE;
    info.fsState = state;
    SendMessageW(bar, TB_SETBUTTONINFOW, WPARAM(index), reinterpret_cast<LPARAM>(&info));
}

// First pass: records state, separator flag and rectangle for each button; hidden ones keep an
// empty rectangle. Second: takes the indent from the first visible item and the gap from the first
// two visible items side by side on one row. Third: walks the visible items, adding width plus gap
// to x, and marks the previous item with TBSTATE_WRAP when the next would pass the client width.
void BreakRows()
{
    HWND bar = gTypeFilterToolbar;
    const int count = ToolbarButtonCount(bar);
    struct Item {
        BYTE state;
        bool separator;
        RECT rect;
    };
    std::vector<Item> items;
    for (int i = 0; i < count; ++i) {
        TBBUTTON b{};
        RECT r{};
        SendMessageW(bar, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&b));
        if (!(b.fsState & TBSTATE_HIDDEN))
            SendMessageW(bar, TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        items.push_back({b.fsState, (b.fsStyle & BTNS_SEP) != 0, r});
    }
    // The rows are laid out from the left indent, each item its own width on from the last.
    std::optional<LONG> indent;
    LONG gap = 0;
    // If no two visible items share a top without overlapping, the gap stays 0; seen tracks the
    // last visible item.
    for (int i = 0, seen = -1; i < count; ++i) {
        const Item& item = items[std::size_t(i)];
        if (item.state & TBSTATE_HIDDEN)
            continue;
        if (!indent)
            indent = item.rect.left;
        else if (seen >= 0 && item.rect.top == items[std::size_t(seen)].rect.top &&
                 item.rect.left >= items[std::size_t(seen)].rect.right) {
            gap = item.rect.left - items[std::size_t(seen)].rect.right;
            break;
        }
        seen = i;
    }
    const LONG width = GetClientRectCopy(bar).right;
    LONG x = indent.value_or(0);
    int previous = -1;
    std::vector<bool> wrap(std::size_t(count), false);
    for (int i = 0; i < count; ++i) {
        const Item& item = items[std::size_t(i)];
        if (item.state & TBSTATE_HIDDEN)
            continue;
        const LONG w = item.rect.right - item.rect.left;
        if (item.separator && std::none_of(items.begin() + i + 1, items.end(), [](const Item& later) {
                return !(later.state & TBSTATE_HIDDEN);
            }))
            break;  // a wrapped separator would add a row of its own below the last buttons
        // Example: width 300, indent 0, gap 0, widths 120, 120, 120. x becomes 120, then 240. For
        // the third, 240+120 > 300, so item 1 wraps and x restarts at 0, ending at 120. The x >
        // indent test keeps an item wider than the bar alone on its row instead of wrapping before
        // it.
        if (x + w > width && x > *indent && previous >= 0) {
            // A separator that does not fit ends its row rather than starting the next one.
            if (item.separator) {
                wrap[std::size_t(i)] = true;
                x = *indent;
                previous = i;
                continue;
            }
            wrap[std::size_t(previous)] = true;
            x = *indent;
        }
        x += w + gap;
        previous = i;
    }
    // Hidden items end with the wrap bit cleared. Only items whose state changes are sent, so an
    // unchanged layout costs only the autosize.
    for (int i = 0; i < count; ++i) {
        const BYTE state = items[std::size_t(i)].state;
        const BYTE wanted = wrap[std::size_t(i)] ? BYTE(state | TBSTATE_WRAP) : BYTE(state & ~TBSTATE_WRAP);
        if (wanted != state)
            SetItemState(bar, i, wanted);
    }
    ToolbarAutoSize(bar);
}

void FillToolbar()
{
    // Image indices follow kTiles: 8..11 the display modes, 12 custom edit, 13 OK, 1..6 the
    // groups, 7 default; each type button shows its category's image.
    constexpr BYTE kShow = BTNS_SHOWTEXT | BTNS_AUTOSIZE;
    ButtonBatch bar;
    // The four display buttons form a check group, so pressing one releases the others; the one
    // matching gTypeFilterDisplay starts pressed.
    bar.Add(kTypeFilterShowSignature, kShow | BTNS_CHECKGROUP, UiText(u"Types", u"类型名"), 8, gTypeFilterDisplay == 0);
    bar.Add(kTypeFilterShowChinese, kShow | BTNS_CHECKGROUP, W(u"简体名"), 9, gTypeFilterDisplay == 1);
    bar.Add(kTypeFilterShowTraditional, kShow | BTNS_CHECKGROUP, W(u"繁體名"), 10, gTypeFilterDisplay == 2);
    bar.Add(kTypeFilterShowEnglish, kShow | BTNS_CHECKGROUP, W(u"English"), 11, gTypeFilterDisplay == 3);
    bar.AddSeparator();
    bar.Add(kTypeFilterCustomEdit, kShow | BTNS_CHECK, UiText(u"Custom Edit", u"自定义编辑"), 12);
    bar.Add(kTypeFilterOk, BTNS_SHOWTEXT, UiText(u"OK", u"确定"), 13);
    bar.AddSeparator();
    static constexpr std::u16string_view kGroups[6][2] = {
        {u"Can equip items", u"可以装备物品"},     {u"Non equip items", u"不可装备物品"},
        {u"Enchant spell...", u"法术附魔相关"},    {u"Actor Ability...", u"角色能力相关"},
        {u"Can created Objects", u"可被创建物体"}, {u"Parts and resources", u"零部件等资源"},
    };
    for (int g = 0; g < 6; ++g)
        bar.Add(kTypeFilterGroupFirst + g, kShow | BTNS_CHECK, UiText(kGroups[g][0], kGroups[g][1]), g + 1);
    bar.Add(kTypeFilterDefault, kShow, UiText(u"Default type", u"默认类型"), 7);
    bar.AddSeparator();
    const std::vector<std::string> pieces = SplitTypeFilter(gTypeFilter);
    for (std::size_t i = 0; i < FilterRecordTypes.size(); ++i) {
        const RecordTypeRow& row = FilterRecordTypes[i];
        // A type starts checked when it is a whole piece of the saved filter; case counts here,
        // unlike for the default button.
        bar.Add(TypeButtonId(i), kShow | BTNS_CHECK, TypeButtonText(row), row.category, InPieces(pieces, row.signature));
    }
    bar.Send(gTypeFilterToolbar);
    // Rows are broken only after the buttons are added, because BreakRows reads their laid-out
    // rectangles.
    BreakRows();
}

void Relayout(HWND window)
{
    // Sending WM_SIZE with the current client size runs the layout without resizing the window.
    RECT client = GetClientRectCopy(window);
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

// Long names (the English view) wrap the buttons into more rows than the window holds: the
// window grows to show every row, inside the work area, and widens when it can grow no more.
void FitWindowToRows(HWND window)
{
    // Each round sets the height to the toolbar's need plus the frame, capped at the work-area
    // height. Once capped, the window widens by 60 pixels up to the work-area width. It is then
    // clamped inside the work area. Example: need 620, frame 40, tall work area gives 660 pixels.
    // The loop stops when the toolbar fits, when the edit box is shown (the type buttons are
    // hidden then), when monitor info fails, or after 40 rounds.
    for (int step = 0; step < 40; ++step) {
        const int need = GetWindowHeight(gTypeFilterToolbar);
        const RECT client = GetClientRectCopy(window);
        if (need <= client.bottom || IsWindowVisible(gTypeFilterEdit))
            return;
        RECT outer{};
        GetWindowRect(window, &outer);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
            return;
        const RECT work = monitor.rcWork;
        const LONG frame = (outer.bottom - outer.top) - client.bottom;
        LONG width = outer.right - outer.left;
        LONG height = std::min<LONG>(need + frame, work.bottom - work.top);
        if (height <= outer.bottom - outer.top) {
            if (width >= work.right - work.left)
                return;
            width = std::min<LONG>(width + 60, work.right - work.left);
        }
        const LONG left = std::clamp<LONG>(outer.left, work.left, work.right - width);
        const LONG top = std::clamp<LONG>(outer.top, work.top, work.bottom - height);
        MoveWindow(window, left, top, width, height, TRUE);  // WM_SIZE breaks the rows again
    }
}

void OnGroupClick(int id)
{
    // Group ids start at 1001, so 1003 is category 3. The group button's current check state is
    // the on/off switch.
    const int category = id - 1000;
    const bool on = Checked(id);
    if (Checked(kTypeFilterCustomEdit)) {
        std::vector<std::string> group;
        for (const RecordTypeRow& row : FilterRecordTypes)
            if (row.category == category)
                group.push_back(row.signature);
        // In custom mode only the typed text changes; the type buttons are hidden and stay as they
        // were.
        SetEditText(SwitchTypesInFilterText(EditText(), group, on));
        return;
    }
    for (std::size_t i = 0; i < FilterRecordTypes.size(); ++i)
        if (FilterRecordTypes[i].category == category)
            SetChecked(TypeButtonId(i), on);
}

void OnDefaultClick()
{
    if (Checked(kTypeFilterCustomEdit)) {
        // In custom mode the edit text is replaced by the defaults exactly as stored.
        SetEditText(gDefaultRecordTypes);
        return;
    }
    // Defaults match signatures ignoring case, and every group button is released afterwards.
    const std::vector<std::string> defaults = SplitTypeFilter(gDefaultRecordTypes);
    for (std::size_t i = 0; i < FilterRecordTypes.size(); ++i) {
        const std::string& signature = FilterRecordTypes[i].signature;
        SetChecked(TypeButtonId(i), std::any_of(defaults.begin(), defaults.end(), [&](const std::string& d) {
                       return SameIgnoringCase(d, signature);
                   }));
    }
    for (int id = kTypeFilterGroupFirst; id <= kTypeFilterGroupLast; ++id)
        SetChecked(id, false);
}

void OnDisplayClick(HWND window, int id)
{
    // For example, 1010 gives mode 2, Traditional Chinese.
    gTypeFilterDisplay = id - kTypeFilterShowSignature;
    for (std::size_t i = 0; i < FilterRecordTypes.size(); ++i)
        ToolbarSetButtonText(gTypeFilterToolbar, TypeButtonId(i), TypeButtonText(FilterRecordTypes[i]));
    // New names change the button widths, so the rows are broken again, the layout rerun and the
    // window grown if the rows no longer fit.
    BreakRows();
    Relayout(window);
    FitWindowToRows(window);
}

void OnCustomEditClick(HWND window)
{
    if (Checked(kTypeFilterCustomEdit)) {
        // Entering custom mode turns the checked types into the edit text and hides only the type
        // buttons; the group, default, display and OK buttons stay.
        const std::string text = CheckedTypes();
        for (std::size_t i = 0; i < FilterRecordTypes.size(); ++i)
            ToolbarSetStateBits(gTypeFilterToolbar, TypeButtonId(i), TBSTATE_HIDDEN);
        SetEditText(text);
        ShowWindow(gTypeFilterEdit, SW_SHOW);
    } else {
        // Leaving custom mode checks a type only if a piece matches its signature exactly. Pieces
        // naming no table row are lost from the buttons, and OK then saves only the checked types.
        const std::vector<std::string> pieces = SplitTypeFilter(EditText());
        for (std::size_t i = 0; i < FilterRecordTypes.size(); ++i) {
            ToolbarClearStateBits(gTypeFilterToolbar, TypeButtonId(i), TBSTATE_HIDDEN);
            SetChecked(TypeButtonId(i), InPieces(pieces, FilterRecordTypes[i].signature));
        }
        BreakRows();
        ShowWindow(gTypeFilterEdit, SW_HIDE);
    }
    // The wrapped toolbar changes height: one pixel less and back lays the window out again.
    const WindowBounds b = GetNativeWindowBounds(window);
    MoveNativeWindow(window, std::nullopt, std::nullopt, std::nullopt, b.height - 1);
    MoveNativeWindow(window, std::nullopt, std::nullopt, std::nullopt, b.height);
}

void OnOkClick(HWND window)
{
    // The mode at the moment of OK decides the saved text: the edit text as typed in custom mode,
    // otherwise the checked buttons.
    const std::string filter = Checked(kTypeFilterCustomEdit) ? EditText() : CheckedTypes();
    gTypeFilter = filter;
    WriteSetting("Filter", "General", filter);  // the file is written at exit
    // Closed once the toolbar has finished with the click that reported this.
    PostMessageW(window, WM_CLOSE, 0, 0);
}

} // namespace

void OnCustomTypesMenu()
{
    // The scan reads gTypeFilter on its worker: the filter changes only between scans.
    if (ScanActive() || gTypeFilterWindow)
        return;
    ShowTypeFilterWindow(gMainWindowHandle);
}

HWND ShowTypeFilterWindow(HWND owner)
{
    MakeCategoryIcons();
    // The window starts centred over the owner's bounds.
    const WindowBounds o = GetNativeWindowBounds(owner);
    UniqueWindow window = CreateTopLevelWindow({
        .exStyle = WS_EX_TOOLWINDOW,
        .className = W(u"类型过滤"),
        .text = ChooseUiTextWide("Select the type of data to be analyzed.", Gbk(u"选择要分析的数据类型。")),
        .x = o.left + o.width / 2 - kWindowWidth / 2,
        .y = o.top + o.height / 2 - kWindowHeight / 2,
        .width = kWindowWidth,
        .height = kWindowHeight,
        .parent = owner,
        .windowProc = TypeFilterWindowProc,
    });
    if (!window)
        return nullptr;
    MakeModalOver(window.Get(), owner);
    // The global now owns the handle; WM_DESTROY clears it, which lets OnCustomTypesMenu open the
    // window again.
    gTypeFilterWindow = window.Release();
    ToolbarOptions options;
    options.commonStyle = CCS_TOP | CCS_ADJUSTABLE;
    // The toolbar must not wrap by itself, because BreakRows sets every row break.
    options.toolbarStyle &= ~DWORD(TBSTYLE_WRAPABLE);  // the rows are broken by BreakRows
    options.toolbarExStyle = TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_DOUBLEBUFFER;
    gTypeFilterToolbar = CreateToolbar(gTypeFilterWindow, kTypeFilterToolbarId, 22, 22, options);
    ToolbarSetImageList(gTypeFilterToolbar, gRecordTypeIcons.Handle());
    FillToolbar();
    // The edit box is created hidden after the toolbar exists; the Relayout below puts it under
    // the toolbar.
    gTypeFilterEdit = CreateEditBox(gTypeFilterWindow, kTypeFilterEditId,
                                    {.extraStyle = ES_MULTILINE | ES_UPPERCASE | ES_AUTOVSCROLL | ES_WANTRETURN |
                                                   WS_VSCROLL,
                                     .hidden = true});
    Relayout(gTypeFilterWindow);
    FitWindowToRows(gTypeFilterWindow);
    return gTypeFilterWindow;
}

LRESULT CALLBACK TypeFilterWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SIZE:
        // Layout runs only once this window's toolbar exists. The edit box fills the client area
        // below the toolbar, and its height never goes below 0.
        if (gTypeFilterToolbar && GetParent(gTypeFilterToolbar) == window) {
            ToolbarAutoSize(gTypeFilterToolbar);
            BreakRows();
            const int top = GetWindowHeight(gTypeFilterToolbar);
            if (gTypeFilterEdit)
                MoveWindow(gTypeFilterEdit, 0, top, LOWORD(lp), std::max(0, int(HIWORD(lp)) - top), TRUE);
        }
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        if (header->idFrom == kTypeFilterToolbarId) {
            if (header->code == NM_CLICK) {
                const auto* mouse = reinterpret_cast<const NMMOUSE*>(lp);
                // An item spec of -1 is a click that hit no button.
                if (mouse->dwItemSpec != DWORD_PTR(-1))
                    OnTypeFilterToolbarClick(window, header->hwndFrom, int(mouse->dwItemSpec));
                return 0;
            }
            if (header->code == TBN_DROPDOWN)
                return 0;
        }
        break;
    }
    case WM_DESTROY:
        // Clearing all three handles lets a later window be opened, and keeps handles of the
        // destroyed controls from being used.
        gTypeFilterWindow = gTypeFilterToolbar = gTypeFilterEdit = nullptr;
        return 0;
    default: break;
    }
    return DefWindowProcW(window, msg, wp, lp);
}

void OnTypeFilterToolbarClick(HWND window, HWND toolbar, int commandId)
{
    // Type buttons, ids 1..N, match no branch below; BTNS_CHECK lets the toolbar toggle them
    // itself.
    if (toolbar != gTypeFilterToolbar)
        return;
    if (commandId >= kTypeFilterGroupFirst && commandId <= kTypeFilterGroupLast)
        OnGroupClick(commandId);
    else if (commandId == kTypeFilterDefault)
        OnDefaultClick();
    else if (commandId >= kTypeFilterShowSignature && commandId <= kTypeFilterShowEnglish)
        OnDisplayClick(window, commandId);
    else if (commandId == kTypeFilterCustomEdit)
        OnCustomEditClick(window);
    else if (commandId == kTypeFilterOk)
        OnOkClick(window);
}
