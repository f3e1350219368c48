// Rich-edit controls: creation (RichEdit 4.1, else 2.0), Unicode text in and out, coloured
// log lines and find-and-select. Texts travel as UTF-16 (code page 1200).
#pragma once
#ifdef _WIN32
#include "core/text/LogColours.h"
#include "core/text/WideText.h"

#include <windows.h>

#include <optional>
#include <string_view>


// Character effects of a coloured write.
inline constexpr DWORD kEffectBold = 0x1;
inline constexpr DWORD kEffectItalic = 0x2;
inline constexpr DWORD kEffectUnderline = 0x4;
inline constexpr DWORD kEffectStrikeOut = 0x8;
inline constexpr DWORD kEffectProtected = 0x10;

// The window class of the newest rich edit that loads ("RICHEDIT50W" from msftedit.dll,
// else "RichEdit20W" from riched20.dll); nullptr when neither does.
[[nodiscard]] const wchar_t* RichEditClassName();
// A multi-line rich-edit child with vertical scrolling; nullptr on failure.
HWND CreateRichEdit(HWND parent, int controlId, int x, int y, int width, int height, DWORD extraStyle = 0);

void RichEditSetText(HWND edit, const WideText& text);
// Inserts at the caret when nothing is selected.
void RichEditReplaceSelection(HWND edit, const WideText& text);
// The whole text, terminated; line ends CR LF unless keepCr (then CR alone).
[[nodiscard]] WideText RichEditGetText(HWND edit, bool keepCr = false);
// The last count characters of the text (all of a shorter one); a line break reads CR.
[[nodiscard]] WideText RichEditTail(HWND edit, int count);
// Writes at the end / just after the selection in the colour and effects, with the face and
// size of gUiFont; what was there keeps its format.
void RichEditAppendColoured(HWND edit, const WideText& text, COLORREF colour, DWORD effects = 0);
void RichEditInsertColoured(HWND edit, const WideText& text, COLORREF colour, DWORD effects = 0);
// Gives the selected text a colour and effects (the face and size of gUiFont).
void RichEditColourSelection(HWND edit, COLORREF colour, DWORD effects = 0);
// Searches down from start for an 8-bit system-code-page text; selects and returns the
// position found, or -1 with the selection unchanged.
int RichEditFindAndSelect(HWND edit, std::string_view text, std::optional<int> start = std::nullopt,
                          bool matchCase = true);
#endif
