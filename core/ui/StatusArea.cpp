#include "StatusArea.h"

#include "UiHandles.h"
#include "UiResources.h"
#include "UiState.h"

#include <algorithm>
#include <string>

StatusArea* gStatusArea = nullptr;

namespace {

constexpr int kMargin = 4;
// Carries a text from any thread into the area's own thread.
constexpr UINT kSetStatusText = WM_APP + 0x51;

struct StatusUpdate {
    const WideText* text;
    COLORREF colour;
};

} // namespace

bool StatusArea::Create(HWND parent, int controlId, int x, int y, int width, int height)
{
    font_ = gDefaultControlFont;
    return CreateWindowOfClass(L"OrvStatusArea", 0, WS_CHILD | WS_VISIBLE, L"", x, y, width, height, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)));
}

void StatusArea::SetText(bool leftSlot, const WideText& text, COLORREF colour)
{
    slots_[leftSlot ? 0 : 1] = {WideTerminated(text), colour};
    InvalidateRect(Handle(), nullptr, TRUE);
}

int StatusArea::RightTextLeft() const
{
    WindowDc dc(Handle());
    SelectedObject font(dc.Get(), font_);
    std::wstring text = slots_[1].text.WStr();
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), text.c_str(), int(text.size()), &size);
    RECT client{};
    GetClientRect(Handle(), &client);
    return client.right - size.cx - kMargin;
}

void StatusArea::OnPaint(HDC dc)
{
    SelectedObject font(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    int right = RightTextLeft();
    const int xs[2] = {kMargin, right};
    for (int i = 0; i < 2; ++i) {
        std::wstring text = slots_[i].text.WStr();
        SetTextColor(dc, slots_[i].colour);
        TextOutW(dc, xs[i], kMargin, text.c_str(), int(text.size()));
    }
}

std::wstring StatusArea::ShownText() const
{
    std::wstring left = slots_[0].text.WStr();
    std::wstring right = slots_[1].text.WStr();
    if (!left.empty() && !right.empty())
        return left + L"\t" + right;
    return left + right;
}

std::optional<LRESULT> StatusArea::OnMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case kSetStatusText: {
        const auto& update = *reinterpret_cast<const StatusUpdate*>(lp);
        SetText(wp != 0, *update.text, update.colour);
        return 0;
    }
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wp);
        if (lp)
            InvalidateRect(Handle(), nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    // The area keeps no window text of its own; screen readers and tests read what it shows.
    case WM_GETTEXTLENGTH:
        return LRESULT(ShownText().size());
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<wchar_t*>(lp);
        if (!out || wp == 0)
            return 0;
        std::wstring text = ShownText();
        size_t n = std::min(text.size(), size_t(wp) - 1);
        text.copy(out, n);
        out[n] = L'\0';
        return LRESULT(n);
    }
    default:
        return std::nullopt;
    }
}

int ShowStatusText(const WideText& text, COLORREF colour, bool leftSlot)
{
    if (gShuttingDown)
        return 1;
    if (gStatusArea && gStatusArea->Handle()) {
        StatusUpdate update{&text, colour};
        SendMessageW(gStatusArea->Handle(), kSetStatusText, leftSlot ? 1 : 0, reinterpret_cast<LPARAM>(&update));
    }
    return 0;
}
