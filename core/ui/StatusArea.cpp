/*
 * Draws a status strip with a left and a right text and lets any thread set them. The UI thread
 * writes the slots directly. Other threads store the latest text per slot under a lock and post
 * one wake-up message, which the window's handler turns into ordinary SetText calls. The right
 * slot may hold shorter forms, and one is chosen by width at each paint and each text query.
 */
#include "StatusArea.h"

#include "UiHandles.h"
#include "UiResources.h"
#include "UiState.h"

#include <algorithm>
#include <string>
#include <utility>

StatusArea* gStatusArea = nullptr;

namespace {

constexpr int kMargin = 4;
// Wakes the area's thread to show the texts other threads queued.
constexpr UINT kShowQueuedTexts = WM_APP + 0x51;

} // namespace

bool StatusArea::Create(HWND parent, int controlId, int x, int y, int width, int height)
{
    // The default control font is used until a WM_SETFONT replaces it.
    font_ = gDefaultControlFont;
    return CreateWindowOfClass(L"OrvStatusArea", 0, WS_CHILD | WS_VISIBLE, L"", x, y, width, height, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)));
}

void StatusArea::SetText(bool leftSlot, const WideText& text, COLORREF colour)
{
    // Replacing the slot also drops any shorter forms left by SetRightTextChoices.
    slots_[leftSlot ? 0 : 1] = {WideTerminated(text), colour, {}};
    InvalidateRect(Handle(), nullptr, TRUE);
}

void StatusArea::SetRightTextChoices(const std::vector<WideText>& choices, COLORREF colour)
{
    // An empty list leaves the right slot blank. Otherwise the first choice is the full text and
    // the rest are fallbacks.
    Slot slot{choices.empty() ? WideText() : WideTerminated(choices.front()), colour, {}};
    for (std::size_t i = 1; i < choices.size(); ++i)
        slot.shorter.push_back(WideTerminated(choices[i]));
    slots_[1] = std::move(slot);
    InvalidateRect(Handle(), nullptr, TRUE);
}

int StatusArea::TextWidth(const WideText& text) const
{
    WindowDc dc(Handle());
    SelectedObject font(dc.Get(), font_);
    std::wstring wide = text.WStr();
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), wide.c_str(), int(wide.size()), &size);
    return size.cx;
}

const WideText& StatusArea::Text(bool leftSlot) const
{
    const Slot& slot = slots_[leftSlot ? 0 : 1];
    if (slot.shorter.empty())
        return slot.text;
    RECT client{};
    GetClientRect(Handle(), &client);
    // Room is the client width less one margin on each side: a client 300 wide leaves 292 pixels.
    const int room = client.right - 2 * kMargin;
    if (TextWidth(slot.text) <= room)
        return slot.text;
    for (const WideText& text : slot.shorter)
        if (TextWidth(text) <= room)
            return text;
    // When no form fits, the last one is shown even though it is wider than the room.
    return slot.shorter.back();
}

void StatusArea::QueueText(bool leftSlot, const WideText& text, COLORREF colour)
{
    std::lock_guard lock(queueLock_);
    // A later call made before the wake-up is handled overwrites the queued text, so only the
    // latest text per slot is shown.
    queued_[leftSlot ? 0 : 1] = Slot{WideTerminated(text), colour, {}};
    // Only one wake-up is kept in flight. If posting fails, the flag stays false and the next
    // queued text tries again.
    if (!wakePosted_)
        wakePosted_ = PostMessageW(Handle(), kShowQueuedTexts, 0, 0) != FALSE;
}

void StatusArea::ShowQueuedTexts()
{
    std::optional<Slot> taken[2];
    {
        std::lock_guard lock(queueLock_);
        // The flag is cleared under the same lock as the take. A text queued just afterwards
        // therefore posts a fresh wake-up instead of waiting behind one already handled.
        wakePosted_ = false;
        for (int i = 0; i < 2; ++i)
            taken[i] = std::exchange(queued_[i], std::nullopt);
    }
    for (int i = 0; i < 2; ++i)
        if (taken[i])
            SetText(i == 0, taken[i]->text, taken[i]->colour);
}

int StatusArea::RightTextLeft() const
{
    RECT client{};
    GetClientRect(Handle(), &client);
    // Example: a client 400 wide and a right text 100 wide put the text at x = 296.
    return client.right - TextWidth(Text(false)) - kMargin;
}

void StatusArea::OnPaint(HDC dc)
{
    SelectedObject font(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    RECT client{};
    GetClientRect(Handle(), &client);
    const int right = RightTextLeft();
    const std::wstring texts[2] = {Text(true).WStr(), Text(false).WStr()};
    // The left text ends before the right one starts: a long one (a failure naming a path) is
    // cut short with "...", never drawn over the other.
    RECT leftBox{kMargin, kMargin, texts[1].empty() ? client.right - kMargin : right - 2 * kMargin, client.bottom};
    // Colours come straight from the slots, whichever shorter form Text chose.
    SetTextColor(dc, slots_[0].colour);
    DrawTextW(dc, texts[0].c_str(), int(texts[0].size()), &leftBox,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetTextColor(dc, slots_[1].colour);
    TextOutW(dc, right, kMargin, texts[1].c_str(), int(texts[1].size()));
}

std::wstring StatusArea::ShownText() const
{
    std::wstring left = Text(true).WStr();
    std::wstring right = Text(false).WStr();
    if (!left.empty() && !right.empty())
        return left + L"\t" + right;
    return left + right;
}

std::optional<LRESULT> StatusArea::OnMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case kShowQueuedTexts:
        ShowQueuedTexts();
        return 0;
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wp);
        // The lParam of WM_SETFONT asks for a redraw; without it the new font shows at the next
        // paint.
        if (lp)
            InvalidateRect(Handle(), nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_PRINTCLIENT:
        OnPaint(reinterpret_cast<HDC>(wp));
        return 0;
    // The area keeps no window text of its own; screen readers and tests read what it shows.
    case WM_GETTEXTLENGTH:
        return LRESULT(ShownText().size());
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<wchar_t*>(lp);
        if (!out || wp == 0)
            return 0;
        std::wstring text = ShownText();
        // wp counts the buffer in characters, including the terminator. A 10-character text with
        // wp 5 copies 4 characters and returns 4.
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
        // The thread that owns the window is compared with the caller's thread to choose between
        // drawing now and queueing.
        if (GetWindowThreadProcessId(gStatusArea->Handle(), nullptr) == GetCurrentThreadId())
            gStatusArea->SetText(leftSlot, text, colour);
        else
            gStatusArea->QueueText(leftSlot, text, colour);
    }
    return 0;
}
