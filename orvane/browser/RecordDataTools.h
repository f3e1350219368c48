// Two tools of the record lists' menu: the export of a record's data segment (as stored or
// inflated) and the batch-edit window, which takes a new weight or defence value.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>

// "原有数据": the data bytes of the current row's record as the plug-in stores them.
void SaveRecordDataRaw();
// "解压数据": the same bytes inflated, for a compressed record.
void SaveRecordDataInflated();

// The save dialog of the export: shown with the proposed folder and name; true with the
// chosen path when the user confirmed.
extern std::function<bool(const WideText& folder, const WideText& proposedName, WideText& chosen)>
    gRecordDataSaveDialog;
// The message boxes of these tools (tests answer them): the pressed button's id minus 1.
extern std::function<int(const WideText& text, UINT style, const WideText& caption)> gRecordToolMessage;

// 1 weight, 2 defence.
extern int gBatchEditMode;
extern HWND gBatchEditWindow;  // while it is open
// Control ids of the batch-edit window.
enum BatchEditControlId : int {
    kBatchEditLabel1 = 101,
    kBatchEditValueBox,
    kBatchEditLabel2,
    kBatchEditModifyButton,
    kBatchEditCancelButton,
};
// "Batch Edit Weight" / "Batch Edit defense": the window, modal over the main window.
void OnBatchEditWeight();
void OnBatchEditDefence();
// Opens the window for the mode and runs it until it closes.
void BatchEditWindow(int mode);
void OnBatchEditWindowCreated(HWND window);
void OnBatchEditModify(HWND window);
void OnBatchEditCancel(HWND window);
// Runs once the window is shown, inside its modal loop (tests drive the window from here).
extern std::function<void(HWND window)> gBatchEditShownHook;

// The apply step. It changes no plug-in: nothing says which records and fields a batch edit
// would rewrite, and a guess would damage the user's files. It says so in a message box.
void ApplyBatchEdit(int mode, std::span<const std::uint8_t> value, HWND window, int flag);

// Sets the record menu's items of these tools to run them.
void SetRecordDataMenuCommands();
#endif
