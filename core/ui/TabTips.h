// Tool tips over the tabs of a tab control, one text per tab in the caption markup
// (WrapInMarkup), drawn in its colours and weights. The tooltip is our own, not the tab
// control's: wine's tab control registers no tools for its tabs.
#pragma once
#ifdef _WIN32
#include "UiHandles.h"

#include <windows.h>

#include <array>
#include <functional>
#include <string>

class TabTips {
public:
    // The text of tab i (markup); empty: no tip.
    using TextSource = std::function<std::u16string(int tab)>;

    TabTips() = default;
    TabTips(const TabTips&) = delete;
    TabTips& operator=(const TabTips&) = delete;
    ~TabTips();

    // Makes the tooltip over the tab control; false when it cannot. A second call moves the
    // tips to another tab control (the old one is let go).
    bool Attach(HWND tabs);
    void SetTextSource(TextSource source) { source_ = std::move(source); }
    [[nodiscard]] std::u16string Text(int tab) const { return source_ && tab >= 0 ? source_(tab) : std::u16string(); }
    [[nodiscard]] HWND Tooltip() const { return tooltip_.Get(); }
    // The tab the pointer is over, -1 when none.
    [[nodiscard]] int HoveredTab() const { return hovered_; }

private:
    static LRESULT CALLBACK TabsProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    static LRESULT CALLBACK OwnerProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    void Detach();
    void Hover(int tab);
    bool AnswerNotify(const NMHDR& header, LRESULT* result);
    void Draw(const NMTTCUSTOMDRAW& draw);
    HFONT FontFor(bool bold, bool italic, bool underline, bool strikeOut);

    HWND tabs_ = nullptr;
    HWND owner_ = nullptr;
    UniqueWindow tooltip_;
    TextSource source_;
    int hovered_ = -1;
    std::wstring shown_;  // the plain text handed to the tooltip
    LOGFONTW face_{};  // of the tooltip's own font
    std::array<UniqueFont, 16> fonts_;  // that face by bold, italic, underline, strike-out bits
};
#endif
