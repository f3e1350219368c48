/*
 * Builds and runs the modal sponsors window, which holds a toolbar with two link buttons, a
 * read-only edit box and a custom-painted picture. OpenSponsorsWindow fills the shared image list
 * once, registers the class and runs the window modally. The class procedure handles only
 * WM_CREATE, where OnCreated subclasses the window with SponsorsWindowProc and creates the
 * children. The subclass procedure lays out the children on resize and shows a thank-you box
 * before a close goes ahead. It also sends toolbar clicks to OpenSponsorLink, which maps command
 * ids to addresses opened through the shell.
 */
#include "SponsorsWindow.h"

#include "AuxWindow.h"
#include "ShellPictures.h"

#include "core/files/SystemServices.h"
#include "core/text/CodePage.h"
#include "core/ui/Toolbar.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// Holds the procedure that SponsorsWindowProc forwards to; OnCreated sets it from
// SetWindowLongPtrW, so it holds the class procedure SponsorsFormProc.
WNDPROC gSponsorsPrevProc = nullptr;

// The window's own picture: a warm gradient with a heart and a line of thanks.
LRESULT CALLBACK PictureProc(HWND box, UINT msg, WPARAM wp, LPARAM lp)
{
    // Only painting is handled here; every other message goes to the default procedure.
    if (msg != WM_PAINT)
        return DefWindowProcW(box, msg, wp, lp);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(box, &ps);
    RECT r{};
    GetClientRect(box, &r);
    const int h = r.bottom;
    // The gradient is painted one pixel row at a time: green falls from 236 towards 176 and blue
    // from 200 towards 110 down the height. For example, with h = 264, row 132 gets RGB(255, 206,
    // 155).
    for (int y = 0; y < h; ++y) {
        RECT line{0, y, r.right, y + 1};
        // A brush is created for each row and deleted right after its row is filled.
        HBRUSH b = CreateSolidBrush(RGB(255, 236 - 60 * y / std::max(h, 1), 200 - 90 * y / std::max(h, 1)));
        FillRect(dc, &line, b);
        DeleteObject(b);
    }
    const int cx = r.right / 2;
    // The heart sits 20 pixels above the centre: two 56-pixel circles form the lobes, and a
    // triangle reaches down to cy + 56 for the tip. The text rectangle starts at cy + 70, below
    // the tip.
    const int cy = h / 2 - 20;
    HBRUSH red = CreateSolidBrush(RGB(220, 40, 60));
    HGDIOBJ oldBrush = SelectObject(dc, red);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, cx - 52, cy - 40, cx + 4, cy + 14);
    Ellipse(dc, cx - 4, cy - 40, cx + 52, cy + 14);
    const POINT tip[] = {{cx - 50, cy - 2}, {cx + 50, cy - 2}, {cx, cy + 56}};
    Polygon(dc, tip, 3);
    // The old pen and brush go back into the DC before red is deleted, because the brush may not
    // be deleted while it is still selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(red);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(120, 30, 40));
    RECT text{0, cy + 70, r.right, h - 8};
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // ChooseUiTextWide picks between the English line and the byte-string alternative, and
    // DT_WORDBREAK wraps the result inside the rectangle.
    DrawTextW(dc, ChooseUiTextWide("Thank you, sponsors and friends!", "\xB8\xD0\xD0\xBB\xD4\xDE\xD6\xFA\xD5\xDF\xBA\xCD\xC5\xF3\xD3\xD1\xC3\xC7\xA3\xA1")
                      .WStr()
                      .c_str(),
              -1, &text, DT_CENTER | DT_WORDBREAK);
    SelectObject(dc, oldFont);
    EndPaint(box, &ps);
    return 0;
}

LRESULT CALLBACK SponsorsWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SIZE: {
        // TB_AUTOSIZE fits the toolbar to the new width. The edit box fills everything from y =
        // 300 down, which is below the picture child at y 32 to 296.
        SendMessageW(GetDlgItem(window, kSponsorToolbarId), TB_AUTOSIZE, 0, 0);
        RECT client{};
        GetClientRect(window, &client);
        MoveWindow(GetDlgItem(window, kSponsorBoxId), 0, 300, client.right, client.bottom - 300, TRUE);
        break;
    }
    case WM_CLOSE:
        // The box is modal and comes before the CallWindowProcW at the end passes WM_CLOSE on. So
        // the window stays open under the box and is destroyed only after OK is pressed.
        MessageBoxWide(ChooseUiTextWide("Thank you for your donations and support, I hope next time we have a chance to play a "
                                        "game together like, thank you!",
                                        "\xB7\xC7\xB3\xA3\xB8\xD0\xD0\xBB\xC4\xFA\xB5\xC4\xBE\xE8\xD4\xF9\xD3\xEB\xD6\xA7"
                                        "\xB3\xD6\xA3\xAC\xCF\xA3\xCD\xFB\xCE\xD2\xC3\xC7\xCF\xC2\xB4\xCE\xBB\xB9\xD3\xD0"
                                        "\xBB\xFA\xBB\xE1\xCD\xE6\xB9\xB2\xCD\xAC\xCF\xB2\xBB\xB6\xB5\xC4\xD3\xCE\xCF\xB7"
                                        "\xA3\xAC\xD0\xBB\xD0\xBB\xA3\xA1"),
                       MB_OK, W(u"Thank you!"), window);
        break;
    case WM_NOTIFY: {
        // Only notifications from the sponsor toolbar are acted on; those from other children fall
        // through to the previous procedure.
        const auto& n = *reinterpret_cast<const NMHDR*>(lp);
        if (n.idFrom != UINT_PTR(kSponsorToolbarId))
            break;
        if (n.code == NM_CLICK) {
            // dwItemSpec carries the clicked button's command id, or -1 for a click beside the
            // buttons. That case returns 1 at once, without opening anything or passing the
            // message on.
            const int command = int(reinterpret_cast<const NMMOUSE*>(lp)->dwItemSpec);
            if (command == -1)
                return 1;
            OpenSponsorLink(command);
        } else if (n.code == TBN_DROPDOWN) {
            // A dropdown notification is answered with TBDDRET_DEFAULT and is not passed on to the
            // previous procedure.
            return TBDDRET_DEFAULT;
        }
        break;
    }
    default:
        break;
    }
    return CallWindowProcW(gSponsorsPrevProc, window, msg, wp, lp);
}

void OnCreated(HWND window)
{
    // From here on every message, including the WM_SIZE caused by the resize at the end of this
    // function, goes through SponsorsWindowProc.
    gSponsorsPrevProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SponsorsWindowProc)));
    HWND bar = CreateToolbar(window, kSponsorToolbarId, 16, 16);
    SendMessageW(bar, TB_SETINDENT, 4, 0);
    ToolbarSetImageList(bar, gSponsorIcons.Handle());
    // Command ids 10 and 11 match the cases in OpenSponsorLink. Images 0 and 1 are the first two
    // tiles that OpenSponsorsWindow adds.
    ToolbarInsertButton(bar, 10, BTNS_AUTOSIZE | BTNS_SHOWTEXT,
                        {.text = ChooseUiTextWide("Forum page", "\xC2\xDB\xCC\xB3\xB7\xA2\xB2\xBC\xD2\xB3\xC3\xE6"), .image = 0});
    ToolbarInsertButton(bar, 11, BTNS_AUTOSIZE | BTNS_SHOWTEXT,
                        {.text = ChooseUiTextWide("Download page", "\xB9\xA4\xBE\xDF\xCF\xC2\xD4\xD8\xB5\xD8\xD6\xB7"), .image = 1});
    SendMessageW(bar, TB_SETLISTGAP, 8, 0);
    // The edit box starts at 10 x 10; the WM_SIZE handling stretches it to the window's width and
    // remaining height.
    AddControl(window, L"EDIT", W(u"\r\n"),
               ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_WANTRETURN | WS_VSCROLL, 0, 300, 10, 10, kSponsorBoxId,
               WS_EX_STATICEDGE);
    // The picture child is created only if its class registers; without it the window still has
    // its toolbar and edit box.
    if (RegisterAuxWindowClass(L"OrvSponsorPicture", PictureProc))
        CreateWindowExW(0, L"OrvSponsorPicture", L"", WS_CHILD | WS_VISIBLE, 16, 32, 296, 264, window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSponsorPictureId)), GetModuleHandleW(nullptr),
                        nullptr);
    RECT r{};
    GetWindowRect(window, &r);
    // Growing the window by one pixel brings a WM_SIZE, which, now that the window is subclassed,
    // lays out the toolbar and the edit box for the first time.
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK SponsorsFormProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CREATE) {
        OnCreated(window);
        return 0;
    }
    return DefWindowProcW(window, msg, wp, lp);
}

} // namespace

void OpenSponsorsWindow(HWND owner)
{
    // The shared list is filled only when it is still empty, so later openings reuse it. The order
    // of the additions fixes the image indexes 0, 1 and 2, and index 2 is toolbar tile 8.
    if (gSponsorIcons.ImageCount() <= 0) {
        gSponsorIcons.Create(16, 16);
        gSponsorIcons.AddIcon(MakeTileIcon(RGB(40, 110, 200), L"F"));
        gSponsorIcons.AddIcon(MakeTileIcon(RGB(30, 150, 70), L"D"));
        gSponsorIcons.AddIcon(ToolbarIconPicture(8));
    }
    if (!RegisterAuxWindowClass(kSponsorsWindowClass, SponsorsFormProc))
        return;
    // OnCreated runs inside this call through WM_CREATE, so the children exist before centring.
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, kSponsorsWindowClass, L"Thank sponsors and friends.",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 344, 323, owner, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return;
    CentreOnWindow(window, owner);
    // Returns only after the window has been closed.
    RunModalWindow(window, owner);
}

void OpenSponsorLink(int commandId)
{
    // Ids 10 and 11 come from the toolbar buttons; 12 is reached only by direct callers, since no
    // button here has that id.
    switch (commandId) {
    case 10:
        OpenWithShell(kForumAddress);
        break;
    case 11:
        OpenWithShell(kDownloadAddress);
        break;
    case 12:
        OpenWithShell(kDonationAddress);
        break;
    default:
        break;
    }
}
