/*
 * Sets up DPI awareness and the shared default control font, converts fonts between FontRecord and
 * LOGFONTW, and wraps font, theme and pen creation in owning handles. IsWow64Process and
 * SetProcessDPIAware are looked up by name, so a system lacking either answers 0.
 */
#include "UiResources.h"

#include <algorithm>

// Null until InitUiResources; the font is then kept for the whole run and never deleted here.
HFONT gDefaultControlFont = nullptr;

int IsWow64Host(IsWow64ProcessFn isWow64Process)
{
    BOOL wow = FALSE;
    // 1 only when the function exists, succeeds and reports TRUE; a failed call counts as 0
    // whatever it wrote.
    return isWow64Process && isWow64Process(GetCurrentProcess(), &wow) && wow ? 1 : 0;
}

int IsWow64Host()
{
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    return IsWow64Host(kernel32 ? reinterpret_cast<IsWow64ProcessFn>(
                                      reinterpret_cast<void*>(GetProcAddress(kernel32, "IsWow64Process")))
                                : nullptr);
}

int EnableDpiAwareness()
{
    // The module stays loaded until the function has been called; the handle frees it on return.
    UniqueModule user32(LoadLibraryW(L"user32.dll"));
    if (!user32)
        return 0;
    using SetAwareFn = BOOL(WINAPI*)();
    auto fn = reinterpret_cast<SetAwareFn>(reinterpret_cast<void*>(GetProcAddress(user32.Get(), "SetProcessDPIAware")));
    return CallFunctionPointer(fn);
}

// Makes the font only while the global is null, so later calls keep the first font; always returns
// 0, ignoring the DPI result.
int InitUiResources()
{
    EnableDpiAwareness();
    if (!gDefaultControlFont) {
        FontOptions options;
        options.height = 12;
        // Release hands the font to the global so it outlives the temporary owner.
        gDefaultControlFont = CreateFontWithDefaults(options).Release();
    }
    return 0;
}

UniqueFont CreateFontWithDefaults(const FontOptions& o)
{
    std::wstring face = o.face.WStr();
    return UniqueFont(CreateFontW(o.height, o.width, o.escapement, o.orientation, o.weight, o.italic, o.underline,
                                  o.strikeOut, o.charSet, o.outputPrecision, o.clipPrecision, o.quality,
                                  o.pitchAndFamily, face.c_str()));
}

// f starts zeroed and the face is cut to LF_FACESIZE - 1 units, so the name stays terminated: a
// 40-character face keeps 31.
LOGFONTW ToLogFont(const FontRecord& r)
{
    LOGFONTW f{};
    f.lfHeight = r.height;
    f.lfWidth = r.width;
    f.lfEscapement = r.escapement;
    f.lfOrientation = r.orientation;
    f.lfWeight = r.weight;
    f.lfItalic = r.italic;
    f.lfUnderline = r.underline;
    f.lfStrikeOut = r.strikeOut;
    f.lfCharSet = r.charSet;
    f.lfOutPrecision = r.outPrecision;
    f.lfClipPrecision = r.clipPrecision;
    f.lfQuality = r.quality;
    f.lfPitchAndFamily = r.pitchAndFamily;
    std::u16string face = r.face.Str();
    std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.begin(), n, f.lfFaceName);
    return f;
}

FontRecord FromLogFont(const LOGFONTW& f)
{
    FontRecord r;
    r.height = f.lfHeight;
    r.width = f.lfWidth;
    r.escapement = f.lfEscapement;
    r.orientation = f.lfOrientation;
    r.weight = f.lfWeight;
    r.italic = f.lfItalic;
    r.underline = f.lfUnderline;
    r.strikeOut = f.lfStrikeOut;
    r.charSet = f.lfCharSet;
    r.outPrecision = f.lfOutPrecision;
    r.clipPrecision = f.lfClipPrecision;
    r.quality = f.lfQuality;
    r.pitchAndFamily = f.lfPitchAndFamily;
    // wcsnlen bounded by LF_FACESIZE keeps an unterminated name inside the array.
    r.face = WideText::FromWide(std::wstring_view(f.lfFaceName, wcsnlen(f.lfFaceName, LF_FACESIZE)));
    return r;
}

UniqueTheme OpenThemeForClass(HWND window, const WideText& classList)
{
    return UniqueTheme(OpenThemeData(window, classList.WStr().c_str()));
}

// The record is both input and output: it seeds the LOGFONTW and is rewritten from it even when
// the call fails, its face then cut to 31 characters.
HRESULT GetThemeSystemFont(HTHEME theme, FontRecord& record, int fontId)
{
    LOGFONTW font = ToLogFont(record);
    HRESULT result = GetThemeSysFont(theme, fontId, &font);
    record = FromLogFont(font);
    return result;
}

UniqueFont CreateFontFromRecord(const FontRecord& record)
{
    LOGFONTW font = ToLogFont(record);
    return UniqueFont(CreateFontIndirectW(&font));
}

UniquePen MakePen(int style, int width, COLORREF colour) { return UniquePen(CreatePen(style, width, colour)); }
