// The record actions: the record pop-up menu's commands, double click and keys of the
// record lists, the code writer (code editors, the clipboard batch) and the clipboard.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

// Puts the text on the clipboard as CF_UNICODETEXT ending in one zero unit, owned by the
// main window; tries again for a moment while another program holds the clipboard. False
// (and a red scan-log line) when it could not.
bool CopyUtf16ToClipboard(const WideText& text);
bool CopyUtf16ToClipboard(std::u16string_view text);

// One code for the shown code page: the editors on pages 2 and 3, else the clipboard batch.
void WriteGeneratedCode(std::string_view file, std::string_view code, const WideText& name, const WideText& extra,
                        bool hasExtra, bool first, bool last);

// Codes of one command for the chosen rows of the shown record list.
void GenerateCodesForSelection(std::uint32_t bit);
// 1 when an action ran: the checked command (any command with anyCommand) the mask allows.
int RunRecordAction(std::uint32_t mask, bool anyCommand, bool noOpen);
void OnRecordActionMenu(std::uint32_t bit);
void SetTypeCodeCommand(std::uint32_t bit, bool noRefresh);
void OnCopyRecordFormId();
void OnCopyRecordEditorId();
void OnCopyRecordName();
void GoToBaseNpc();
void TogglePlayerUnavailable();
// A row of RecordList / TypeRecordList became selected: the detail panel shows it.
void OnRecordListSelect();
void OnTypeRecordListSelect();
// Fills the record menu's captions for a row and pops it up; runs the chosen command.
void OnRecordListRightClick(HWND list);

// The code generator's members of the seam table.
void InstallCodegenSeams();
#endif
