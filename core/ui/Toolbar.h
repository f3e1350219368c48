// Toolbars ("ToolbarWindow32") created with the program's defaults, and the toolbar
// messages the program sends. Buttons are addressed by command id.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>
#include <commctrl.h>

#include <optional>

struct ToolbarOptions {
    HINSTANCE instance = nullptr;  // the program's module
    DWORD exStyle = 0;
    DWORD toolbarStyle = TBSTYLE_WRAPABLE | TBSTYLE_TOOLTIPS | TBSTYLE_LIST | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT;
    DWORD commonStyle = CCS_TOP;
    DWORD toolbarExStyle = TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_DOUBLEBUFFER | TBSTYLE_EX_MIXEDBUTTONS;
    int x = 0, y = 0, width = 64, height = 20;
    WideText text{};
    std::optional<HFONT> font{};     // gDefaultControlFont
    bool customErase = false;
};
// Loads the standard small images and shows the toolbar; nullptr when it cannot be made.
HWND CreateToolbar(HWND parent, int controlId, WORD buttonWidth, WORD buttonHeight,
                   const ToolbarOptions& options = {});

struct ToolbarButton {
    std::optional<int> index{};  // absent or -1: after the last button
    BYTE state = TBSTATE_ENABLED;
    std::optional<WideText> text{};
    int image = -1;
    std::optional<WideText> tooltip{};
};
// The index used, or -1 when the toolbar refused the button (no tooltip is set then).
int ToolbarInsertButton(HWND toolbar, int commandId, BYTE style, const ToolbarButton& button = {});
LRESULT ToolbarSetTooltipText(HWND tooltip, HWND toolbar, int commandId, const WideText& text);
bool ToolbarSetButtonText(HWND toolbar, int commandId, const WideText& text = {});

// Only the given members are changed.
struct ToolbarButtonChanges {
    std::optional<WideText> text{};
    std::optional<int> image{};
    std::optional<WORD> width{};
    std::optional<DWORD_PTR> itemData{};
    std::optional<int> newCommandId{};
    std::optional<BYTE> style{};
    std::optional<BYTE> state{};
};
bool ToolbarSetButtonInfo(HWND toolbar, int commandId, const ToolbarButtonChanges& changes);
bool ToolbarSetStateBits(HWND toolbar, int commandId, BYTE bits);
// Clears the bits that are set; a state without them is written back unchanged.
bool ToolbarClearStateBits(HWND toolbar, int commandId, BYTE bits);
[[nodiscard]] bool ToolbarIsButtonChecked(HWND toolbar, int commandId);
// kind 0 normal, 1 hot, 2 disabled; the previous list.
HIMAGELIST ToolbarSetImageList(HWND toolbar, HIMAGELIST list, int kind = 0);
[[nodiscard]] int ToolbarButtonCount(HWND toolbar);
bool ToolbarSetButtonSize(HWND toolbar, WORD width, WORD height, bool autoSize);
void ToolbarAutoSize(HWND toolbar);
#endif
