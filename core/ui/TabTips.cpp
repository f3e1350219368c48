#include "TabTips.h"

#include "UiText.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace {

constexpr UINT_PTR kToolId = 1;

TTTOOLINFOW ToolOf(HWND tabs)
{
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    tool.hwnd = tabs;
    tool.uId = kToolId;
    return tool;
}

} // namespace

TabTips::~TabTips() { Detach(); }

void TabTips::Detach()
{
    if (tabs_ && IsWindow(tabs_))
        RemoveWindowSubclass(tabs_, TabsProc, reinterpret_cast<UINT_PTR>(this));
    if (owner_ && IsWindow(owner_))
        RemoveWindowSubclass(owner_, OwnerProc, reinterpret_cast<UINT_PTR>(this));
    if (tooltip_ && !IsWindow(tooltip_.Get()))
        (void)tooltip_.Release();  // went with its owner
    tooltip_.Reset();
    for (UniqueFont& font : fonts_)
        font.Reset();
    tabs_ = owner_ = nullptr;
    hovered_ = -1;
}

bool TabTips::Attach(HWND tabs)
{
    Detach();
    if (!tabs)
        return false;
    HWND owner = GetAncestor(tabs, GA_ROOT);
    tooltip_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                   GetModuleHandleW(nullptr), nullptr));
    if (!tooltip_)
        return false;
    // One tool over the whole strip whose text is asked for each time it shows: the tab
    // under the pointer decides it, so tabs that scroll or come and go need no tool rects.
    TTTOOLINFOW tool = ToolOf(tabs);
    tool.uFlags = TTF_SUBCLASS;
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    GetClientRect(tabs, &tool.rect);
    if (!SendMessageW(tooltip_.Get(), TTM_ADDTOOLW, 0, LPARAM(&tool))) {
        tooltip_.Reset();
        return false;
    }
    tabs_ = tabs;
    owner_ = owner;
    // Our own copies of the tooltip's font: a tooltip may delete the font it held when it is
    // given another (wine's does).
    HGDIOBJ own = reinterpret_cast<HGDIOBJ>(SendMessageW(tooltip_.Get(), WM_GETFONT, 0, 0));
    face_ = {};
    if (!own || !GetObjectW(own, sizeof face_, &face_))
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face_, &face_);
    SetWindowSubclass(tabs, TabsProc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this));
    // Systems differ in whom the tooltip tells about its drawing: the tool's window or the owner.
    if (owner && owner != tabs)
        SetWindowSubclass(owner, OwnerProc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this));
    return true;
}

void TabTips::Hover(int tab)
{
    if (tab == hovered_)
        return;
    hovered_ = tab;
    // Hidden now; shown again for the new tab after the usual delay, with its own text.
    SendMessageW(tooltip_.Get(), TTM_POP, 0, 0);
}

HFONT TabTips::FontFor(bool bold, bool italic, bool underline, bool strikeOut)
{
    const int key = (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0) | (strikeOut ? 8 : 0);
    if (!fonts_[size_t(key)]) {
        LOGFONTW face = face_;
        if (bold)
            face.lfWeight = FW_BOLD;
        face.lfItalic = italic;
        face.lfUnderline = underline;
        face.lfStrikeOut = strikeOut;
        fonts_[size_t(key)].Reset(CreateFontIndirectW(&face));
    }
    return fonts_[size_t(key)].Get();
}

bool TabTips::AnswerNotify(const NMHDR& header, LRESULT* result)
{
    if (!tooltip_ || header.hwndFrom != tooltip_.Get())
        return false;
    if (header.code == TTN_GETDISPINFOW) {
        auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
        const std::u16string markup = Text(hovered_);
        const std::u16string plain = CaptionMarkupPlainText(markup);
        shown_.assign(plain.begin(), plain.end());
        info.lpszText = shown_.data();
        info.szText[0] = 0;
        info.hinst = nullptr;
        // The tooltip sizes itself by the plain text in its font: a bold run needs the bold
        // font there so the drawn text fits.
        bool bold = false;
        for (const MarkupRun& run : ParseCaptionMarkup(markup))
            bold = bold || run.bold;
        SendMessageW(tooltip_.Get(), WM_SETFONT, WPARAM(FontFor(bold, false, false, false)), FALSE);
        *result = 0;
        return true;
    }
    if (header.code == NM_CUSTOMDRAW) {
        const auto& draw = reinterpret_cast<const NMTTCUSTOMDRAW&>(header);
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
            *result = CDRF_NOTIFYPOSTPAINT;
        } else {
            if (draw.nmcd.dwDrawStage == CDDS_POSTPAINT)
                Draw(draw);
            *result = CDRF_DODEFAULT;
        }
        return true;
    }
    return false;
}

// The tooltip has drawn the plain text; the runs go over it in their own colours and fonts,
// centred in the same rectangle.
void TabTips::Draw(const NMTTCUSTOMDRAW& draw)
{
    const std::vector<MarkupRun> runs = ParseCaptionMarkup(Text(hovered_));
    if (runs.empty())
        return;
    HDC dc = draw.nmcd.hdc;
    RECT area{};
    GetClientRect(tooltip_.Get(), &area);
    InflateRect(&area, -1, -1);  // inside the border
    const COLORREF background = COLORREF(SendMessageW(tooltip_.Get(), TTM_GETTIPBKCOLOR, 0, 0));
    const COLORREF plainColour = COLORREF(SendMessageW(tooltip_.Get(), TTM_GETTIPTEXTCOLOR, 0, 0));
    UniqueBrush brush(CreateSolidBrush(background));
    FillRect(dc, &area, brush.Get());
    const int savedDc = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    std::vector<SIZE> sizes;
    int total = 0, tallest = 0;
    for (const MarkupRun& run : runs) {
        SelectObject(dc, FontFor(run.bold, run.italic, run.underline, run.strikeOut));
        SIZE size{};
        GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(run.text.data()), int(run.text.size()), &size);
        sizes.push_back(size);
        total += size.cx;
        tallest = std::max<int>(tallest, size.cy);
    }
    int x = area.left + std::max<int>(0, (area.right - area.left - total) / 2);
    const int y = area.top + std::max<int>(0, (area.bottom - area.top - tallest) / 2);
    for (size_t i = 0; i < runs.size(); ++i) {
        const MarkupRun& run = runs[i];
        SelectObject(dc, FontFor(run.bold, run.italic, run.underline, run.strikeOut));
        SetTextColor(dc, run.colour ? COLORREF(*run.colour) : plainColour);
        TextOutW(dc, x, y + tallest - sizes[i].cy, reinterpret_cast<const wchar_t*>(run.text.data()), int(run.text.size()));
        x += sizes[i].cx;
    }
    RestoreDC(dc, savedDc);
}

LRESULT CALLBACK TabTips::TabsProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data)
{
    auto* self = reinterpret_cast<TabTips*>(data);
    switch (msg) {
    case WM_MOUSEMOVE: {
        TCHITTESTINFO hit{};
        hit.pt = {short(LOWORD(lp)), short(HIWORD(lp))};
        self->Hover(int(SendMessageW(hwnd, TCM_HITTEST, 0, LPARAM(&hit))));
        break;
    }
    case WM_SIZE: {
        TTTOOLINFOW tool = ToolOf(hwnd);
        GetClientRect(hwnd, &tool.rect);
        SendMessageW(self->tooltip_.Get(), TTM_NEWTOOLRECTW, 0, LPARAM(&tool));
        break;
    }
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (self->AnswerNotify(*reinterpret_cast<const NMHDR*>(lp), &result))
            return result;
        break;
    }
    case WM_NCDESTROY:
        self->Detach();
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK TabTips::OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data)
{
    auto* self = reinterpret_cast<TabTips*>(data);
    if (msg == WM_NOTIFY) {
        LRESULT result = 0;
        if (self->AnswerNotify(*reinterpret_cast<const NMHDR*>(lp), &result))
            return result;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}
