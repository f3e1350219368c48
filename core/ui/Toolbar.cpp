/*
 * Wrappers that create a toolbar and change its buttons, images, sizes and tool tips by sending it
 * common-control messages. Buttons are addressed by command id, except in ToolbarInsertButton,
 * which takes a position.
 */
#include "Toolbar.h"

#include "UiResources.h"
#include "WindowCalls.h"

#include <cstring>
#include <string>

HWND CreateToolbar(HWND parent, int controlId, WORD buttonWidth, WORD buttonHeight, const ToolbarOptions& o)
{
    // Registers the bar classes so that CreateWindowExW can use TOOLBARCLASSNAMEW.
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | o.toolbarStyle | o.commonStyle |
                  (o.customErase ? TBSTYLE_CUSTOMERASE : 0);
    HWND toolbar = CreateWindowExW(o.exStyle, TOOLBARCLASSNAMEW, o.text.WStr().c_str(), style, o.x, o.y, o.width,
                                   o.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                                   o.instance ? o.instance : GetModuleHandleW(nullptr), nullptr);
    if (!toolbar)
        return nullptr;
    // Loads the library's small standard bitmaps into the toolbar's image list, so buttons can
    // name a standard image by index.
    SendMessageW(toolbar, TB_LOADIMAGES, IDB_STD_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL));
    // Tells the control which TBBUTTON layout to expect; it has to be sent before any button is
    // inserted.
    SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(toolbar, TB_SETBUTTONSIZE, 0, MAKELONG(buttonWidth, buttonHeight));
    // The font from the options wins. Without one, the program's default control font is used, and
    // the toolbar is redrawn.
    SendMessageW(toolbar, WM_SETFONT, reinterpret_cast<WPARAM>(o.font.value_or(gDefaultControlFont)), TRUE);
    SendMessageW(toolbar, TB_SETEXTENDEDSTYLE, 0, o.toolbarExStyle);
    ShowWindow(toolbar, SW_SHOW);
    return toolbar;
}

int ToolbarInsertButton(HWND toolbar, int commandId, BYTE style, const ToolbarButton& b)
{
    // No index, or -1, appends after the last button. The function returns the position used, or
    // -1 when the insert fails.
    int index = (!b.index || *b.index == -1) ? ToolbarButtonCount(toolbar) : *b.index;
    std::wstring text = b.text ? b.text->WStr() : std::wstring();
    TBBUTTON button{};
    button.iBitmap = b.image;
    button.idCommand = commandId;
    button.fsState = b.state;
    button.fsStyle = style;
    // The string pointer stays valid for the send because text lives until the function returns.
    // Without text, iString is 0.
    button.iString = b.text ? reinterpret_cast<INT_PTR>(text.c_str()) : 0;
    if (!SendMessageW(toolbar, TB_INSERTBUTTONW, WPARAM(index), reinterpret_cast<LPARAM>(&button)))
        return -1;
    if (b.tooltip) {
        // The tip is set only when the toolbar has a tooltip control to update.
        if (auto tooltip = reinterpret_cast<HWND>(SendMessageW(toolbar, TB_GETTOOLTIPS, 0, 0)))
            ToolbarSetTooltipText(tooltip, toolbar, commandId, *b.tooltip);
    }
    return index;
}

LRESULT ToolbarSetTooltipText(HWND tooltip, HWND toolbar, int commandId, const WideText& text)
{
    auto units = text.View();
    // A zero-filled block of two bytes per code unit plus two, so the copied text ends in a
    // terminator. The function returns 0 when the block cannot be allocated.
    ProcessHeapBlock block(units.size() * 2 + 2, true);
    if (!block.Get())
        return 0;
    std::memcpy(block.Get(), units.data(), units.size() * 2);
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = toolbar;
    info.uId = UINT_PTR(commandId);
    info.lpszText = static_cast<wchar_t*>(block.Get());
    return SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

bool ToolbarSetButtonText(HWND toolbar, int commandId, const WideText& text)
{
    // Only the text is flagged in the mask, so the button's other fields stay as they are.
    return ToolbarSetButtonInfo(toolbar, commandId, {.text = text});
}

bool ToolbarSetButtonInfo(HWND toolbar, int commandId, const ToolbarButtonChanges& c)
{
    // Each field that is given adds its TBIF flag and value to the mask; fields left empty are not
    // touched. This wide copy of the text must outlive the send below.
    std::wstring text = c.text ? c.text->WStr() : std::wstring();
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    if (c.text) {
        info.dwMask |= TBIF_TEXT;
        info.pszText = text.data();
        info.cchText = int(text.size());
    }
    if (c.image) {
        info.dwMask |= TBIF_IMAGE;
        info.iImage = *c.image;
    }
    if (c.width) {
        info.dwMask |= TBIF_SIZE;
        info.cx = *c.width;
    }
    if (c.itemData) {
        info.dwMask |= TBIF_LPARAM;
        info.lParam = *c.itemData;
    }
    if (c.newCommandId) {
        info.dwMask |= TBIF_COMMAND;
        info.idCommand = *c.newCommandId;
    }
    if (c.style) {
        info.dwMask |= TBIF_STYLE;
        info.fsStyle = *c.style;
    }
    if (c.state) {
        info.dwMask |= TBIF_STATE;
        info.fsState = *c.state;
    }
    // wp is the command id, since TBIF_BYINDEX is never set.
    return SendMessageW(toolbar, TB_SETBUTTONINFOW, WPARAM(commandId), reinterpret_cast<LPARAM>(&info)) != 0;
}

namespace {

// The button's state, or -1 for a command id the toolbar does not have.
LRESULT ButtonState(HWND toolbar, int commandId) { return SendMessageW(toolbar, TB_GETSTATE, WPARAM(commandId), 0); }

bool SetState(HWND toolbar, int commandId, LRESULT state)
{
    return SendMessageW(toolbar, TB_SETSTATE, WPARAM(commandId), MAKELONG(WORD(state), 0)) != 0;
}

} // namespace

bool ToolbarSetStateBits(HWND toolbar, int commandId, BYTE bits)
{
    LRESULT state = ButtonState(toolbar, commandId);
    // A read-modify-write of the state. An unknown command id reads -1 and fails without sending
    // TB_SETSTATE, and bits already set stay set.
    return state != -1 && SetState(toolbar, commandId, state | bits);
}

bool ToolbarClearStateBits(HWND toolbar, int commandId, BYTE bits)
{
    LRESULT state = ButtonState(toolbar, commandId);
    return state != -1 && SetState(toolbar, commandId, state & ~LRESULT(bits));
}

bool ToolbarIsButtonChecked(HWND toolbar, int commandId)
{
    return SendMessageW(toolbar, TB_ISBUTTONCHECKED, WPARAM(commandId), 0) != 0;
}

HIMAGELIST ToolbarSetImageList(HWND toolbar, HIMAGELIST list, int kind)
{
    // Kind 0 sets the normal list, 1 the hot list and 2 the disabled list. Any other kind returns
    // nullptr without sending a message. Otherwise the list the toolbar held before is returned.
    static constexpr UINT kMessages[] = {TB_SETIMAGELIST, TB_SETHOTIMAGELIST, TB_SETDISABLEDIMAGELIST};
    if (kind < 0 || kind > 2)
        return nullptr;
    return reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, kMessages[kind], 0, reinterpret_cast<LPARAM>(list)));
}

int ToolbarButtonCount(HWND toolbar) { return int(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0)); }

bool ToolbarSetButtonSize(HWND toolbar, WORD width, WORD height, bool autoSize)
{
    // The result reports only the size change; the autosize that may follow does not affect it.
    bool ok = SendMessageW(toolbar, TB_SETBUTTONSIZE, 0, MAKELONG(width, height)) != 0;
    if (autoSize)
        ToolbarAutoSize(toolbar);
    return ok;
}

void ToolbarAutoSize(HWND toolbar) { SendMessageW(toolbar, TB_AUTOSIZE, 0, 0); }
