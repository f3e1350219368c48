/*
 * Wraps a rich-edit control's messages: a process-wide library load picks the window class, and
 * the helpers set, read, format and search text in UTF-16. Coloured writes all take one path:
 * collapse the selection at a position, set the format of that empty selection, then replace it,
 * so the inserted text takes the format and neighbouring text keeps its own. Reads size their
 * buffer from EM_GETTEXTLENGTHEX first, using the same CR handling as the read itself.
 */
#include "RichEdit.h"

#include "core/text/CodePage.h"
#include "UiHandles.h"
#include "UiState.h"

#include <commdlg.h>
#include <richedit.h>

#include <algorithm>
#include <vector>

namespace {

// The code page that tells the rich edit its text is UTF-16.
constexpr UINT kUtf16CodePage = 1200;

// Held in a function-local static and never released, so the class stays registered while the
// program runs; className stays null when neither DLL loads.
struct RichEditLibrary {
    UniqueModule module;
    const wchar_t* className = nullptr;

    RichEditLibrary()
    {
        module.Reset(LoadLibraryW(L"msftedit.dll"));
        if (module) {
            className = L"RICHEDIT50W";
            return;
        }
        module.Reset(LoadLibraryW(L"riched20.dll"));
        if (module)
            className = L"RichEdit20W";
    }
};

CHARRANGE Selection(HWND edit)
{
    CHARRANGE range{};
    SendMessageW(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
}

void Select(HWND edit, LONG start, LONG end)
{
    CHARRANGE range{start, end};
    SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void SetSelectionFormat(HWND edit, COLORREF colour, DWORD effects)
{
    CHARFORMATW format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_FACE | CFM_SIZE | CFM_OFFSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT |
                    CFM_PROTECTED | CFM_COLOR;
    // The mask covers face, size, offset, colour and every effect, so effects left out of the
    // argument are cleared rather than kept; the kEffect constants share their bit values with
    // these CFE_ flags.
    format.dwEffects = effects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED);
    // Points to twips: a 9-point font gives 180.
    format.yHeight = gUiFont.sizePoints * 20;
    format.yOffset = 0;
    format.crTextColor = colour;
    auto face = gUiFont.face.View();
    // At most LF_FACESIZE - 1 units go into the zeroed array, so the name stays terminated.
    std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), format.szFaceName);
    SendMessageW(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

void SetTextEx(HWND edit, const WideText& text, DWORD flags)
{
    // Copied into a std::wstring so the message gets a terminated buffer.
    std::wstring copy = text.WStr();
    SETTEXTEX how{flags, kUtf16CodePage};
    SendMessageW(edit, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how), reinterpret_cast<LPARAM>(copy.c_str()));
}

void WriteColouredAt(HWND edit, LONG at, const WideText& text, COLORREF colour, DWORD effects)
{
    // An empty selection at the position makes the format apply to what is inserted there.
    Select(edit, at, at);
    SetSelectionFormat(edit, colour, effects);
    RichEditReplaceSelection(edit, text);
}

} // namespace

const wchar_t* RichEditClassName()
{
    static const RichEditLibrary library;
    return library.className;
}

HWND CreateRichEdit(HWND parent, int controlId, int x, int y, int width, int height, DWORD extraStyle)
{
    const wchar_t* className = RichEditClassName();
    if (!className)
        return nullptr;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL |
                  extraStyle;
    return CreateWindowExW(WS_EX_CLIENTEDGE, className, L"", style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), GetModuleHandleW(nullptr), nullptr);
}

void RichEditSetText(HWND edit, const WideText& text) { SetTextEx(edit, text, ST_DEFAULT); }

void RichEditReplaceSelection(HWND edit, const WideText& text) { SetTextEx(edit, text, ST_SELECTION); }

WideText RichEditGetText(HWND edit, bool keepCr)
{
    GETTEXTLENGTHEX length{};
    // With GTL_USECRLF each CR counts as two characters, matching the CR LF text read below; for 一
    // CR 二 that is 4, or 3 with keepCr.
    length.flags = GTL_PRECISE | GTL_NUMCHARS | (keepCr ? 0 : GTL_USECRLF);
    length.codepage = kUtf16CodePage;
    auto n = std::size_t(std::max<LRESULT>(0, SendMessageW(edit, EM_GETTEXTLENGTHEX,
                                                          reinterpret_cast<WPARAM>(&length), 0)));
    // One extra unit for the terminator; it is set explicitly and kept in the result, so the
    // WideText is terminated.
    std::vector<wchar_t> buffer(n + 1);
    GETTEXTEX get{};
    get.cb = DWORD(buffer.size() * sizeof(wchar_t));
    get.flags = keepCr ? GT_DEFAULT : GT_USECRLF;
    get.codepage = kUtf16CodePage;
    SendMessageW(edit, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.back() = 0;
    return WideText::FromUnits(std::vector<char16_t>(buffer.begin(), buffer.end()));
}

WideText RichEditTail(HWND edit, int count)
{
    GETTEXTLENGTHEX length{GTL_PRECISE | GTL_NUMCHARS, kUtf16CodePage};
    const auto end = LONG(std::max<LRESULT>(0, SendMessageW(edit, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0)));
    // Clamped at 0, so a count past the length gives the whole text; 10 characters with count 4
    // reads positions 6 to 10.
    const LONG start = std::max<LONG>(0, end - count);
    std::vector<wchar_t> buffer(std::size_t(end - start) + 1);
    TEXTRANGEW range{{start, end}, buffer.data()};
    const auto n = std::size_t(std::max<LRESULT>(0, SendMessageW(edit, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range))));
    // Only the units EM_GETTEXTRANGE reports copying are used, capped at the buffer less its
    // terminator.
    return WideText::FromWide(std::wstring_view(buffer.data(), std::min(n, buffer.size() - 1)));
}

void RichEditAppendColoured(HWND edit, const WideText& text, COLORREF colour, DWORD effects)
{
    // Past the last character; the control puts the caret at the end.
    LONG end = LONG(GetWindowTextLengthW(edit)) + 1;
    WriteColouredAt(edit, end, text, colour, effects);
}

void RichEditInsertColoured(HWND edit, const WideText& text, COLORREF colour, DWORD effects)
{
    CHARRANGE old = Selection(edit);
    // cpMax is the selection's end, so the selected text stays and the new text follows it; with
    // no selection it is the caret.
    WriteColouredAt(edit, old.cpMax, text, colour, effects);
}

void RichEditColourSelection(HWND edit, COLORREF colour, DWORD effects)
{
    SetSelectionFormat(edit, colour, effects);
}

int RichEditFindAndSelect(HWND edit, std::string_view text, std::optional<int> start, bool matchCase)
{
    // Code page 0 is the system ANSI code page.
    std::wstring what = CodePageToWide(text, 0).WStr();
    FINDTEXTEXW find{};
    find.chrg.cpMin = start.value_or(0);
    // cpMax -1 searches to the end of the text.
    find.chrg.cpMax = -1;
    find.lpstrText = what.c_str();
    WPARAM flags = FR_DOWN | (matchCase ? FR_MATCHCASE : 0);
    auto found = int(SendMessageW(edit, EM_FINDTEXTEXW, flags, reinterpret_cast<LPARAM>(&find)));
    // chrgText holds the match's range only when something was found.
    if (found != -1)
        Select(edit, find.chrgText.cpMin, find.chrgText.cpMax);
    return found;
}
