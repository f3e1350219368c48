// UI resources module: DPI awareness and the default control font, set up once at start,
// and the font, theme and pen helpers it is built from.
#pragma once
#ifdef _WIN32
#include "UiHandles.h"
#include "core/text/WideText.h"

#include <windows.h>
#include <uxtheme.h>

#include <cstdint>
#include <utility>

// "simsun", cell height 12, normal weight; sent to every control the helpers create. Made
// once by InitUiResources and kept for the whole run.
extern HFONT gDefaultControlFont;

int InitUiResources();
// 1 when this is a 32-bit process on 64-bit Windows, as kernel32's "IsWow64Process" says
// (looked up by name: older systems lack it, which means no). Whether ntdll exports the WOW64
// functions does not tell: a 32-bit wine system exports them too.
using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
int IsWow64Host();
int IsWow64Host(IsWow64ProcessFn isWow64Process);
// The result of SetProcessDPIAware, or 0 when the system lacks it.
int EnableDpiAwareness();

// Calls a function looked up by name through its typed pointer; the result type's zero when
// the pointer is null.
template <class Fn, class... Args>
auto CallFunctionPointer(Fn fn, Args&&... args) -> decltype(fn(std::forward<Args>(args)...))
{
    if (!fn)
        return {};
    return fn(std::forward<Args>(args)...);
}

struct ThemeTraits { static void Free(HTHEME h) { CloseThemeData(h); } };
using UniqueTheme = UniqueUiHandle<HTHEME, ThemeTraits>;
using UniquePen = UniqueUiHandle<HPEN, GdiObjectTraits>;

// CreateFontW's arguments; what is not set is 0, the weight normal and the face "simsun".
struct FontOptions {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    DWORD outputPrecision = 0;
    DWORD clipPrecision = 0;
    DWORD quality = 0;
    DWORD pitchAndFamily = 0;
    DWORD charSet = 0;
    WideText face = W(u"simsun");
};
[[nodiscard]] UniqueFont CreateFontWithDefaults(const FontOptions& options);

// A font as LOGFONTW describes it; the face may be longer than LOGFONTW holds (the system
// sees its first 31 characters).
struct FontRecord {
    LONG height = 0;
    LONG width = 0;
    LONG escapement = 0;
    LONG orientation = 0;
    LONG weight = 0;
    BYTE italic = 0;
    BYTE underline = 0;
    BYTE strikeOut = 0;
    BYTE charSet = 0;
    BYTE outPrecision = 0;
    BYTE clipPrecision = 0;
    BYTE quality = 0;
    BYTE pitchAndFamily = 0;
    WideText face;
};
[[nodiscard]] LOGFONTW ToLogFont(const FontRecord& record);
[[nodiscard]] FontRecord FromLogFont(const LOGFONTW& font);

[[nodiscard]] UniqueTheme OpenThemeForClass(HWND window, const WideText& classList);
// GetThemeSysFont into the record (TMT_MSGBOXFONT by default); its HRESULT.
HRESULT GetThemeSystemFont(HTHEME theme, FontRecord& record, int fontId = 805);
[[nodiscard]] UniqueFont CreateFontFromRecord(const FontRecord& record);
[[nodiscard]] UniquePen MakePen(int style, int width, COLORREF colour);
#endif
