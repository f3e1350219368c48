// The scan log box's text.
#include "orvane/browser/LoadOrderWindow.h"

#include "core/text/CodePage.h"
#include "core/text/LogColours.h"
#include "core/ui/RichEdit.h"
#include "orvane/shell/MainForm.h"

void ScanLogAppend(std::string_view text, std::uint32_t colour, bool strike)
{
    // Converts with code page 0. A strike maps to effect bit 0x8, which is handed on as the rich
    // edit's effects.
    AppendScanLog(CodePageToWide(text, 0), colour, strike ? 0x8 : 0);
}

void AppendScanLog(const WideText& text, COLORREF colour, DWORD effects)
{
    // Does nothing while the log box handle is null, so text logged before the box exists is
    // dropped.
    if (gForm.ScanLogBox)
        RichEditAppendColoured(gForm.ScanLogBox, text, colour, effects);
}

void AppendScanLogPiece(const LogPiece& piece)
{
    // UTF-8 pieces are widened directly. Other pieces take the code-page path.
    if (piece.utf8)
        AppendScanLog(Utf8ToWide(piece.text, false), piece.colour, piece.strike ? 0x8 : 0);
    else
        ScanLogAppend(piece.text, piece.colour, piece.strike);
}

void LogClipboardFailure()
{
    // LoadOrderText chooses between the English and the Chinese message.
    AppendScanLog(LoadOrderText("\r\n> Copy to the clipboard failed : another program holds it.\r\n",
                                u"\r\n> 复制到剪贴板失败：另一个程序正占用剪贴板。\r\n"),
                  kLogRed, 0);
}

void ScanLogSet(const WideText& text)
{
    // Replaces the whole text, with the same null check.
    if (gForm.ScanLogBox)
        RichEditSetText(gForm.ScanLogBox, text);
}
