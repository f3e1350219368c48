#include "CodePage.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#endif

std::uint32_t gProgramCodePage = 0;
bool gUnicodeUi = false;

namespace {

constexpr std::uint32_t kUtf8 = 65001;
constexpr std::uint32_t kUtf16Le = 1200;
constexpr std::uint32_t kUtf16Be = 1201;

std::u16string DecodeUtf16(std::span<const std::uint8_t> b, bool bigEndian)
{
    std::u16string out(b.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = bigEndian ? char16_t((b[2 * i] << 8) | b[2 * i + 1]) : char16_t(b[2 * i] | (b[2 * i + 1] << 8));
    return out;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, as the system does.
std::string EncodeUtf8(std::u16string_view u)
{
    std::string out;
    out.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

#ifndef _WIN32
// Host build: UTF-8 decoding of our own; invalid sequences become U+FFFD.
std::u16string DecodeUtf8(std::span<const std::uint8_t> b)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < b.size()) {
        std::uint8_t c = b[i];
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = extra >= 0 && i + std::size_t(extra) < b.size();
        for (int k = 1; ok && k <= extra; ++k) {
            if ((b[i + std::size_t(k)] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (b[i + std::size_t(k)] & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += std::size_t(extra) + 1;
    }
    return out;
}
#endif

// Bytes to UTF-16 in the code page; every byte counts, zero bytes included.
std::u16string DecodeBytes(std::span<const std::uint8_t> b, std::uint32_t cp)
{
    if (b.empty())
        return {};
    if (cp == kUtf16Le || cp == kUtf16Be)
        return DecodeUtf16(b, cp == kUtf16Be);
#ifdef _WIN32
    const char* src = reinterpret_cast<const char*>(b.data());
    int n = MultiByteToWideChar(cp, 0, src, int(b.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::u16string out(std::size_t(n), u'\0');
    n = MultiByteToWideChar(cp, 0, src, int(b.size()), reinterpret_cast<wchar_t*>(out.data()), n);
    out.resize(std::size_t(std::max(n, 0)));
    return out;
#else
    if (cp == kUtf8)
        return DecodeUtf8(b);
    // The host build knows Latin-1 for the ANSI pages; other pages keep only ASCII.
    bool latin = cp == 0 || cp == 1252 || cp == 28591;
    std::u16string out;
    for (std::uint8_t c : b)
        out.push_back(c < 0x80 || latin ? char16_t(c) : u'?');
    return out;
#endif
}

std::string EncodeUnits(std::u16string_view u, std::uint32_t cp, std::optional<std::string_view> defaultChar,
                        bool* usedDefault)
{
    if (usedDefault)
        *usedDefault = false;
    if (u.empty())
        return {};
    if (cp == kUtf8)
        return EncodeUtf8(u);
#ifdef _WIN32
    const wchar_t* src = reinterpret_cast<const wchar_t*>(u.data());
    char def[2] = {defaultChar && !defaultChar->empty() ? (*defaultChar)[0] : '?', 0};
    BOOL used = FALSE;
    const char* defPtr = defaultChar ? def : nullptr;
    BOOL* usedPtr = defaultChar ? &used : nullptr;
    int n = WideCharToMultiByte(cp, 0, src, int(u.size()), nullptr, 0, defPtr, usedPtr);
    if (n <= 0)
        return {};
    std::string out(std::size_t(n), '\0');
    n = WideCharToMultiByte(cp, 0, src, int(u.size()), out.data(), n, defPtr, usedPtr);
    out.resize(std::size_t(std::max(n, 0)));
    if (usedDefault && defaultChar)
        *usedDefault = used != FALSE;
    return out;
#else
    bool latin = cp == 0 || cp == 1252 || cp == 28591;
    char def = defaultChar && !defaultChar->empty() ? (*defaultChar)[0] : '?';
    std::string out;
    for (char16_t c : u) {
        if (c < 0x80 || (latin && c < 0x100)) {
            out.push_back(char(c));
        } else {
            out.push_back(def);
            if (usedDefault && defaultChar)
                *usedDefault = true;
        }
    }
    return out;
#endif
}

std::string_view UpToNul(std::string_view s)
{
    auto nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

std::span<const std::uint8_t> AsBytes(std::string_view s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string CutAtNul(std::string s)
{
    auto nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
    return s;
}

} // namespace

std::uint32_t SystemAnsiCodePage()
{
#ifdef _WIN32
    return GetACP();
#else
    return 1252;
#endif
}

bool IsEightBitCodePage(std::uint32_t codePage)
{
    // 12000 and 12001 (UTF-32) are known to the system but convert nothing a byte at a time.
    return codePage != 0 && codePage != kUtf16Le && codePage != kUtf16Be && codePage != 12000 && codePage != 12001 &&
           IsCodePageKnown(codePage);
}

bool IsCodePageKnown(std::uint32_t codePage)
{
    if (codePage == 0 || codePage == kUtf8 || codePage == kUtf16Le || codePage == kUtf16Be)
        return true;
#ifdef _WIN32
    return IsValidCodePage(codePage) != FALSE;
#else
    return codePage == 1252 || codePage == 28591;
#endif
}

WideText CodePageToWide(std::string_view text, std::uint32_t codePage)
{
    auto u = DecodeBytes(AsBytes(UpToNul(text)), codePage);
    return WideCutAtNul(WideText(u, true), false);
}

WideText CodePageToWideBare(std::string_view text, std::uint32_t codePage)
{
    return WideStripTerminator(CodePageToWide(text, codePage));
}

WideText ToWideInCodePage(std::string_view text, std::uint32_t codePage, bool bare)
{
    return bare ? CodePageToWideBare(text, codePage) : CodePageToWide(text, codePage);
}

WideText Utf8ToWide(std::string_view text, bool bare) { return ToWideInCodePage(text, kUtf8, bare); }

WideText MultiByteToWideText(std::string_view text, std::uint32_t codePage)
{
    return CodePageToWide(text, codePage);
}

WideText CodePageBytesToWide(std::span<const std::uint8_t> bytes, std::uint32_t codePage)
{
    return WideText(DecodeBytes(bytes, codePage), true);
}

WideText Utf8BytesToWide(std::span<const std::uint8_t> bytes) { return CodePageBytesToWide(bytes, kUtf8); }

std::string WideToCodePage(const WideText& w, std::uint32_t codePage, std::optional<std::string_view> defaultChar,
                           bool* usedDefault)
{
    return CutAtNul(EncodeUnits(w.View(), codePage, defaultChar, usedDefault));
}

std::string WideToCodePageCopy(const WideText& w, std::uint32_t codePage, std::optional<std::string_view> defaultChar,
                               bool* usedDefault)
{
    return WideToCodePage(WideTerminated(w), codePage, defaultChar, usedDefault);
}

std::string WideToUtf8(const WideText& w) { return WideToCodePage(w, kUtf8); }

std::string ConvertTextCodePage(std::string_view text, std::uint32_t from, std::uint32_t to)
{
    return WideToCodePage(CodePageToWide(text, from), to);
}

std::vector<std::uint8_t> WideToUtf8Bytes(const WideText& w)
{
    std::string s = EncodeUtf8(w.View());
    std::vector<std::uint8_t> out(s.begin(), s.end());
    if (w.View().size() < w.Units().size())
        out.push_back(0);  // the first 0 unit is part of what is converted
    return out;
}

std::vector<std::uint8_t> WideToUtf8WithBom(const WideText& w)
{
    std::vector<std::uint8_t> out{0xEF, 0xBB, 0xBF};
    auto body = WideToUtf8Bytes(w);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

WideText DecodeTextFileBytes(std::span<const std::uint8_t> b)
{
    auto starts = [&](std::initializer_list<std::uint8_t> mark) {
        return b.size() >= mark.size() && std::equal(mark.begin(), mark.end(), b.begin());
    };
    std::u16string u;
    if (starts({0xFF, 0xFE}))
        u = DecodeUtf16(b.subspan(2), false);
    else if (starts({0xFE, 0xFF}))
        u = DecodeUtf16(b.subspan(2), true);
    else if (starts({0xEF, 0xBB, 0xBF}))
        u = DecodeBytes(b.subspan(3), kUtf8);
    else
        u = DecodeBytes(b, gProgramCodePage);
    return WideCutAtNul(WideText(u, true), false);
}

std::string ChooseUiText(std::string_view english, std::string_view simplified, std::string_view traditional)
{
    if (gUnicodeUi && gProgramCodePage == 936)
        return std::string(simplified);
    if (gUnicodeUi && gProgramCodePage == 950)
        return std::string(traditional);
    return std::string(english);
}

std::u16string ChooseUiText16(std::u16string_view english, std::u16string_view simplified,
                              std::u16string_view traditional)
{
    if (gUnicodeUi && gProgramCodePage == 936)
        return std::u16string(simplified);
    if (gUnicodeUi && gProgramCodePage == 950)
        return std::u16string(traditional);
    return std::u16string(english);
}

WideText ChooseUiTextWide(std::string_view english, std::string_view chinese)
{
    if (gProgramCodePage == 936)
        return CodePageToWide(chinese, 936);
    if (gProgramCodePage == 950)
        return ToTraditionalChinese(CodePageToWide(chinese, 936));
    return CodePageToWide(english, 936);
}

WideText ToTraditionalChinese(const WideText& w, std::uint32_t locale)
{
    auto v = w.View();
#ifdef _WIN32
    std::u16string out(v.size(), u'\0');
    if (!v.empty()) {
        int n = LCMapStringW(LCID(locale), LCMAP_TRADITIONAL_CHINESE, reinterpret_cast<const wchar_t*>(v.data()),
                             int(v.size()), reinterpret_cast<wchar_t*>(out.data()), int(out.size()));
        out.resize(std::size_t(std::max(n, 0)));
    }
    return WideText(out, false);
#else
    (void)locale;
    return WideText(v, false);  // the host build has no mapping tables
#endif
}
