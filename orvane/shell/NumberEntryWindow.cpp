/*
 * A modal prompt that reads one 64-bit integer. WM_CREATE builds a label, an edit box and OK and
 * Cancel buttons, and subclasses the box so that Enter acts as OK. OK or Enter runs Accept, which
 * closes the window only on a text NumberEntryText takes; otherwise it warns and reselects the
 * box. Cancel closes the window as not accepted, and so does any other way the window is
 * destroyed. WM_DESTROY comes on every way out, and there the box is parsed into gNumberEntryValue
 * and the outcome is copied to gNumberEntryAccepted, so the caller reads both after
 * OpenNumberEntryWindow returns.
 */
#include "NumberEntryWindow.h"

#include "AuxWindow.h"

#include "core/text/CodePage.h"

#include <shlwapi.h>

#include <string>

bool gNumberEntryAccepted = false;
std::int64_t gNumberEntryValue = 0;

namespace {

// Holds the outcome until WM_DESTROY publishes it. OnCreated resets it, so a window closed from
// the caption, which DefWindowProc destroys, reports false.
bool gNumberEntryOk = false;
// Set by OnCreated; NumberTextProc passes every message it does not handle to this procedure.
WNDPROC gNumberTextPrevProc = nullptr;

// The flag is set first because DestroyWindow sends WM_DESTROY at once, and OnDestroyed reads the
// flag there.
void Finish(HWND window, bool ok)
{
    gNumberEntryOk = ok;
    DestroyWindow(window);
}

// OK and Enter: only a number closes the window; any other text stays, the user told why.
void Accept(HWND window)
{
    HWND box = GetDlgItem(window, kNumberTextId);
    const std::u16string typed = ControlText16(box);
    if (NumberEntryText(WideToUtf8(WideText(typed)))) {
        Finish(window, true);
        return;
    }
    // Empty or all-space text gets the "type a number first" message. Any other text is quoted
    // back, for example “abc”.
    const bool blank = typed.find_first_not_of(u' ') == std::u16string::npos;
    const std::u16string text =
        blank ? ChooseUiText16(u"Type a number first, such as 5, -3 or 0x1F.", u"请先输入数字，例如 5、-3 或 0x1F。",
                               u"請先輸入數字，例如 5、-3 或 0x1F。")
              : ChooseUiText16(u"\u201C" + typed + u"\u201D is not a number. Type a whole number, such as 5, -3 or 0x1F.",
                               u"\u201C" + typed + u"\u201D不是数字。请输入整数，例如 5、-3 或 0x1F。",
                               u"\u300C" + typed + u"\u300D不是數字。請輸入整數，例如 5、-3 或 0x1F。");
    MessageBoxW(window, WideText(text).WStr().c_str(), L"Enter", MB_OK | MB_ICONWARNING);
    // The message box runs its own loop, so the window is checked again before focus and selection
    // are restored.
    if (IsWindow(box)) {
        SetFocus(box);
        SendMessageW(box, EM_SETSEL, 0, -1);
    }
}

// Enter in the box is OK; the box is single-line, so the key would only beep.
LRESULT CALLBACK NumberTextProc(HWND box, UINT msg, WPARAM wp, LPARAM lp)
{
    // The parent of the box is the prompt window.
    if (msg == WM_KEYDOWN && wp == VK_RETURN) {
        Accept(GetParent(box));
        return 0;
    }
    // Swallows the character that follows Return, so it is neither inserted nor beeped at.
    if (msg == WM_CHAR && (wp == L'\r' || wp == L'\n'))
        return 0;
    // Asks for all keys when the pending key is Return, so a dialog-style loop hands Return to the
    // box rather than handling it itself.
    if (msg == WM_GETDLGCODE && lp && reinterpret_cast<const MSG*>(lp)->wParam == VK_RETURN)
        return DLGC_WANTALLKEYS;
    return CallWindowProcW(gNumberTextPrevProc, box, msg, wp, lp);
}

void OnCreated(HWND window)
{
    // Only the label follows this check. The other texts are chosen by ChooseUiText16.
    const bool gbk = gProgramCodePage == 936;
    AddControl(window, L"STATIC", gbk ? W(u"数量：") : W(u"Number :"), SS_LEFT, 10, 12, 58, 16, kNumberLabelId);
    HWND box = AddControl(window, L"EDIT", W(u""), WS_TABSTOP | ES_AUTOHSCROLL, 70, 9, 98, 20, kNumberTextId,
                          WS_EX_CLIENTEDGE);
    gNumberTextPrevProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NumberTextProc)));
    AddControl(window, L"BUTTON", W(u"OK"), WS_TABSTOP | BS_PUSHBUTTON, 16, 34, 68, 22, kNumberOkId);
    AddControl(window, L"BUTTON", W(u"Cancel"), WS_TABSTOP | BS_PUSHBUTTON, 96, 34, 68, 22, kNumberCancelId);
    CentreOnCursor(window);
    gNumberEntryOk = false;
    SetFocus(box);
}

void OnDestroyed(HWND window)
{
    const WideText text = WideText(ControlText16(GetDlgItem(window, kNumberTextId)));
    const std::string typed = WideToCodePage(text, 0);
    // Runs on every way out, Cancel included. The strict parse is tried first, then the prefix
    // parse, so "12abc" gives 12.
    gNumberEntryValue = NumberEntryText(typed).value_or(ParseInt64Text(typed));
    gNumberEntryAccepted = gNumberEntryOk;
}

LRESULT CALLBACK NumberEntryProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        OnCreated(window);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == kNumberOkId) {
            Accept(window);
            return 0;
        }
        if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == kNumberCancelId) {
            Finish(window, false);
            return 0;
        }
        break;
    case WM_DESTROY:
        OnDestroyed(window);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, msg, wp, lp);
}

} // namespace

bool OpenNumberEntryWindow(HWND owner)
{
    if (!RegisterAuxWindowClass(kNumberEntryWindowClass, NumberEntryProc))
        return false;
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, kNumberEntryWindowClass, L"Enter",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 188, 88, owner, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return false;
    // Returns true once the wait ends. A quit message also ends it, and the window can then still
    // exist.
    RunModalWindow(window, owner);
    return true;
}

std::int64_t ParseInt64Text(std::string_view text)
{
    // StrToInt64ExA needs a NUL-terminated string, which a string_view does not promise.
    const std::string copy(text);
    LONGLONG value = 0;
    // The result is not checked; value starts at 0, so text that holds no number gives 0.
    StrToInt64ExA(copy.c_str(), STIF_SUPPORT_HEX, &value);
    return std::int64_t(value);
}

std::optional<std::int64_t> NumberEntryText(std::string_view text)
{
    // Only spaces are trimmed; tabs make the text fail.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // 99 is above any base, so characters that are not digits map to -1 just as digits too large
    // for the base do.
    auto digit = [](char c, int base) {
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
        return v < base ? v : -1;
    };
    // Needs more than two characters, so "0x" alone falls through to the decimal path and fails at
    // 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        // More than 16 digits cannot fit 64 bits; "0x10000000000000000" has 17.
        if (text.size() > 16)
            return std::nullopt;
        std::uint64_t value = 0;
        for (char c : text) {
            if (digit(c, 16) < 0)
                return std::nullopt;
            value = value * 16 + std::uint64_t(digit(c, 16));
        }
        return std::int64_t(value);  // 16 digits wrap as StrToInt64Ex does (0xFFFFFFFFFFFFFFFF is -1)
    }
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    // A negative value may reach 2^63 in magnitude, which is INT64_MIN; a positive one stops at
    // INT64_MAX.
    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    for (char c : text) {
        // value*10+d <= limit is tested as value <= (limit-d)/10 so the product never overflows.
        // At value 922337203685477580 with the positive limit, d=7 passes and d=8 fails.
        if (digit(c, 10) < 0 || value > (limit - std::uint64_t(digit(c, 10))) / 10)
            return std::nullopt;
        value = value * 10 + std::uint64_t(digit(c, 10));
    }
    // Negation is done in unsigned arithmetic, so a magnitude of 2^63 becomes INT64_MIN without
    // signed overflow.
    return negative ? std::int64_t(0 - value) : std::int64_t(value);
}
