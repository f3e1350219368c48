// The main window's status strip: two coloured texts, one at (4, 4) and one right-aligned
// 4 pixels from the right edge and 4 from the top.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"
#include "WindowBase.h"

#include <windows.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

class StatusArea : public WindowBase {
public:
    bool Create(HWND parent, int controlId, int x, int y, int width, int height);
    // UI thread only; other threads go through ShowStatusText.
    void SetText(bool leftSlot, const WideText& text, COLORREF colour);
    // Any thread: keeps the text as the slot's next one and posts one wake-up to the area's
    // thread, which shows the latest text of each slot (never waits for that thread).
    void QueueText(bool leftSlot, const WideText& text, COLORREF colour);
    // The right slot with shorter forms of its text, longest first: the area shows the first
    // that fits its width (the last when none does), again at every size.
    void SetRightTextChoices(const std::vector<WideText>& choices, COLORREF colour);
    // The text the slot shows.
    const WideText& Text(bool leftSlot) const;
    COLORREF Colour(bool leftSlot) const { return slots_[leftSlot ? 0 : 1].colour; }
    // Where the right-aligned text starts: client width - text width - 4.
    [[nodiscard]] int RightTextLeft() const;
    // What WM_GETTEXT answers: the left text, a TAB when both are shown, the right text.
    [[nodiscard]] std::wstring ShownText() const;

protected:
    void OnPaint(HDC dc) override;
    std::optional<LRESULT> OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    struct Slot {
        WideText text{};
        COLORREF colour = 0;
        std::vector<WideText> shorter;  // right slot: shorter forms of text, in order
    };
    [[nodiscard]] int TextWidth(const WideText& text) const;
    void ShowQueuedTexts();
    Slot slots_[2];
    HFONT font_ = nullptr;
    std::mutex queueLock_;
    std::optional<Slot> queued_[2];
    bool wakePosted_ = false;
};

// The status area of the main window, set by the window that creates it.
extern StatusArea* gStatusArea;

// Shows a status text from any thread (the scan worker calls it too): at once on the area's
// own thread, posted from any other (a sending worker could deadlock against a UI thread
// that waits for it). 1 and nothing shown once the program is shutting down, else 0.
int ShowStatusText(const WideText& text, COLORREF colour, bool leftSlot);
#endif
