#include "NumberEntryWindow.h"

#include "AuxWindow.h"

#include "core/text/CodePage.h"

#include <shlwapi.h>

#include <string>

bool gNumberEntryAccepted = false;
std::int64_t gNumberEntryValue = 0;

namespace {

bool gNumberEntryOk = false;
WNDPROC gNumberTextPrevProc = nullptr;

void Finish(HWND window, bool ok)
{
    gNumberEntryOk = ok;
    DestroyWindow(window);
}

// Enter in the box is OK; the box is single-line, so the key would only beep.
LRESULT CALLBACK NumberTextProc(HWND box, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_KEYDOWN && wp == VK_RETURN) {
        Finish(GetParent(box), true);
        return 0;
    }
    if (msg == WM_CHAR && (wp == L'\r' || wp == L'\n'))
        return 0;
    if (msg == WM_GETDLGCODE && lp && reinterpret_cast<const MSG*>(lp)->wParam == VK_RETURN)
        return DLGC_WANTALLKEYS;
    return CallWindowProcW(gNumberTextPrevProc, box, msg, wp, lp);
}

void OnCreated(HWND window)
{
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
    gNumberEntryValue = ParseInt64Text(WideToCodePage(text, 0));
    gNumberEntryAccepted = gNumberEntryOk;
}

LRESULT CALLBACK NumberEntryProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        OnCreated(window);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED && (LOWORD(wp) == kNumberOkId || LOWORD(wp) == kNumberCancelId)) {
            Finish(window, LOWORD(wp) == kNumberOkId);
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
    RunModalWindow(window, owner);
    return true;
}

std::int64_t ParseInt64Text(std::string_view text)
{
    const std::string copy(text);
    LONGLONG value = 0;
    StrToInt64ExA(copy.c_str(), STIF_SUPPORT_HEX, &value);
    return std::int64_t(value);
}
