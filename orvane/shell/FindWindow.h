// "Find Content": a modeless window that searches the main window's record lists or its type
// code box, selects the hit and can run the chosen record action on every hit.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <array>
#include <string>

// 1 FormID, 2 EDID, 3 Name, 7 English: 1 when the column is left out (box unchecked);
// 4 Exactly match, 5 Generate code, 6 Search All: the check state. Kept for the run.
extern std::array<int, 8> gFindOptions;
// 0 while the window exists, 1 once it is gone.
extern int gFindWindowClosed;

// Opens the window owned by the main window; an open one comes to the front with the keys in
// its text box.
void OpenFindContentWindow();
// The window, or null.
[[nodiscard]] HWND FindContentWindowHandle();

// What a search looks in: kind 1 a record list, 2 the type code box, 0 nothing visible.
struct FindTargetResult {
    int kind = 0;
    HWND control = nullptr;
};
[[nodiscard]] FindTargetResult FindTarget();

// One search step in a record list from the current row (-1 none); the hit row, or -1.
int FindInListDown(HWND list, int current);
int FindInListUp(HWND list, int current);
// The 1-based position of the last occurrence of text that starts before end (0-based, in
// the box's own positions), or -1.
[[nodiscard]] int FindInRichEditUp(HWND edit, const std::u16string& text, int end, bool exact);

void OnFindDown();
void OnFindUp();
#endif
