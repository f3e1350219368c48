// The scan log box's text.
#include "orvane/browser/LoadOrderWindow.h"

#include "core/text/CodePage.h"
#include "core/ui/RichEdit.h"
#include "orvane/shell/MainForm.h"

void ScanLogAppend(std::string_view text, std::uint32_t colour, bool strike)
{
    AppendScanLog(CodePageToWide(text, 0), colour, strike ? 0x8 : 0);
}

void AppendScanLog(const WideText& text, COLORREF colour, DWORD effects)
{
    if (gForm.ScanLogBox)
        RichEditAppendColoured(gForm.ScanLogBox, text, colour, effects);
}

void ScanLogSet(const WideText& text)
{
    if (gForm.ScanLogBox)
        RichEditSetText(gForm.ScanLogBox, text);
}
