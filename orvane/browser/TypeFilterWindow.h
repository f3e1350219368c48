// The record-type filter window: one check button per record type a scan can read, group
// and default buttons, four display modes of the type names and a free-text mode. "OK"
// stores the choice in gTypeFilter and [Filter] General; the next scan reads it.
#pragma once
#ifdef _WIN32
#include <windows.h>

// Toolbar command ids besides the type buttons 1..138 (one per FilterRecordTypes row).
enum TypeFilterButtonId : int {
    kTypeFilterGroupFirst = 1001,  // 1001..1006: the groups (categories 1..6)
    kTypeFilterGroupLast = 1006,
    kTypeFilterDefault = 1007,
    kTypeFilterShowSignature = 1008,  // 1008..1011: display modes 0..3
    kTypeFilterShowChinese = 1009,
    kTypeFilterShowTraditional = 1010,
    kTypeFilterShowEnglish = 1011,
    kTypeFilterCustomEdit = 1012,
    kTypeFilterOk = 1013,
};
inline constexpr int kTypeFilterToolbarId = 10001;
inline constexpr int kTypeFilterEditId = 10002;

extern HWND gTypeFilterWindow;  // null while the window is closed
extern HWND gTypeFilterToolbar;
extern HWND gTypeFilterEdit;
// What the type buttons show: 0 signature, 1 Chinese, 2 Traditional Chinese, 3 English.
// Kept for the run.
extern int gTypeFilterDisplay;

// The "Custom Types -> " menu item and Ctrl+F of the scan log: opens the window over the
// main window. Nothing opens while a scan runs (the scan reads the filter) or while the
// window is open already.
void OnCustomTypesMenu();
// Builds and shows the window; the owner stays disabled while it is open and takes the front
// back when it closes (MakeModalOver). Null when the window could not be made.
HWND ShowTypeFilterWindow(HWND owner);
LRESULT CALLBACK TypeFilterWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);
void OnTypeFilterToolbarClick(HWND window, HWND toolbar, int commandId);
#endif
