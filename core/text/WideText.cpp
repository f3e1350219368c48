/*
 * Implements WideText as a vector of UTF-16 units that either ends in a 0 unit (terminated) or
 * does not (bare), along with free functions that cut, search, replace, trim and format such
 * texts. Most functions work on View(), the units before the first 0 unit, and build their result
 * through Make, so the caller's bare flag decides whether a terminator is added. Searches return
 * 1-based positions from FindIn or a backward scan, folding case unit by unit through LowerUnit.
 * Numbers are formatted by snprintf into ASCII that FromAscii widens, and the Int64Halves routines
 * compute on the joined 64-bit value.
 */
#include "WideText.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ostream>

#ifdef _WIN32
#include <windows.h>
#endif

// With bare false a 0 unit is appended, so u"ab" is stored as a, b, 0; with bare true the view is
// stored as it is.
WideText::WideText(std::u16string_view units, bool bare) : units_(units.begin(), units.end())
{
    if (!bare)
        units_.push_back(0);
}

// Pairs the bytes little-endian into units and adds no terminator; an odd trailing byte is lost to
// the halving, so 41 00 42 gives the single unit 0x0041.
WideText WideText::FromBytes(std::span<const std::uint8_t> bytes)
{
    WideText t;
    t.units_.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < t.units_.size(); ++i)
        t.units_[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return t;
}

std::vector<std::uint8_t> WideText::Bytes() const
{
    std::vector<std::uint8_t> out(units_.size() * 2);
    for (std::size_t i = 0; i < units_.size(); ++i) {
        out[2 * i] = std::uint8_t(units_[i] & 0xFF);
        out[2 * i + 1] = std::uint8_t(units_[i] >> 8);
    }
    return out;
}

// Stops at the first 0 unit, or covers every unit when there is none, which is how a bare text
// keeps its full length.
std::u16string_view WideText::View() const
{
    auto nul = std::find(units_.begin(), units_.end(), char16_t(0));
    return {units_.data(), std::size_t(nul - units_.begin())};
}

std::u16string WideText::Str() const { return std::u16string(View()); }

#ifdef _WIN32
static_assert(sizeof(wchar_t) == sizeof(char16_t));

WideText WideText::FromWide(std::wstring_view s, bool bare)
{
    return WideText(std::u16string_view(reinterpret_cast<const char16_t*>(s.data()), s.size()), bare);
}

std::wstring WideText::WStr() const
{
    auto v = View();
    return std::wstring(reinterpret_cast<const wchar_t*>(v.data()), v.size());
}
#endif

void PrintTo(const WideText& t, std::ostream* os)
{
    *os << "WideText{";
    for (char16_t c : t.Units()) {
        if (c >= 0x20 && c < 0x7F)
            *os << char(c);
        else
            *os << "\\u" << std::hex << unsigned(c) << std::dec;
    }
    *os << (t.IsTerminated() ? "} terminated" : "} bare");
}

namespace {

WideText Make(std::u16string_view v, bool bare) { return WideText(v, bare); }

// Lower case of one unit as the system lower-cases it; the host build knows ASCII and Latin-1.
char16_t LowerUnit(char16_t c)
{
#ifdef _WIN32
    // Built once on first use: an identity table of all 65536 units, in which CharLowerBuffW
    // lowers the entries from 1 onward in place, so each later lookup is a single index.
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(0x10000);
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = char16_t(i);
        CharLowerBuffW(reinterpret_cast<wchar_t*>(t.data() + 1), DWORD(t.size() - 1));
        return t;
    }();
    return table[c];
#else
    // Without the system call, only A–Z and the Latin-1 capitals 0xC0–0xDE (0xD7 excluded) are
    // lowered, each by adding 0x20.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return char16_t(c + 0x20);
    return c;
#endif
}

bool UnitsEqual(std::u16string_view a, std::u16string_view b, bool ignoreCase)
{
    if (a.size() != b.size())
        return false;
    if (!ignoreCase)
        return a == b;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerUnit(a[i]) != LowerUnit(b[i]))
            return false;
    return true;
}

// 0-based index of the first occurrence at or after from, or npos. An empty pattern
// matches at from, as the system search does.
std::size_t FindIn(std::u16string_view t, std::u16string_view p, std::size_t from, bool ignoreCase)
{
    // An empty pattern is found nowhere (the system search it mirrors finds nothing either).
    if (p.empty() || from > t.size() || p.size() > t.size() - from)
        return std::u16string_view::npos;
    // A case-sensitive search uses string_view::find. Otherwise each start where the pattern fits
    // is tried, comparing the folded units.
    if (!ignoreCase)
        return t.find(p, from);
    for (std::size_t i = from; i + p.size() <= t.size(); ++i)
        if (UnitsEqual(t.substr(i, p.size()), p, true))
            return i;
    return std::u16string_view::npos;
}

std::int32_t ToPosition(std::size_t index)
{
    return index == std::u16string_view::npos ? -1 : std::int32_t(index + 1);
}

} // namespace

std::int32_t WideLength(const WideText& t) { return std::int32_t(t.View().size()); }

// Building from View drops the first 0 unit and everything after it before the terminator is added
// or left off.
WideText WideCutAtNul(const WideText& t, bool bare) { return Make(t.View(), bare); }
WideText WideTerminated(const WideText& t) { return WideCutAtNul(t, false); }
WideText WideStripTerminator(const WideText& t) { return WideCutAtNul(t, true); }

WideText WideLeft(const WideText& t, std::int32_t n, bool bare)
{
    const auto& u = t.Units();
    // Unlike the other cuts, this counts stored units. So a terminated "ab" (a, b, 0) with n = 3
    // keeps its 0 unit, and a non-bare result then ends in two 0 units; n is clamped to the
    // storage size.
    std::size_t count = n <= 0 ? 0 : std::min<std::size_t>(std::size_t(n), u.size());
    return Make(std::u16string_view(u.data(), count), bare);
}

WideText WideRight(const WideText& t, std::int32_t n, bool bare)
{
    auto v = t.View();
    std::size_t count = n <= 0 ? 0 : std::min<std::size_t>(std::size_t(n), v.size());
    return Make(v.substr(v.size() - count), bare);
}

WideText WideConcat(const WideText& a, const WideText& b)
{
    std::u16string s(a.View());
    s += b.View();
    return Make(s, false);
}

WideText WideLower(const WideText& t)
{
    // The copy keeps its terminator state and any units after the first 0; only the WideLength
    // units before it are lowered.
    WideText out = t;
    auto n = std::size_t(WideLength(t));
    auto& u = out.MutableUnits();
    for (std::size_t i = 0; i < n; ++i)
        u[i] = LowerUnit(u[i]);
    return out;
}

std::int32_t WideFind(const WideText& t, const WideText& pattern, std::optional<std::int32_t> start, bool ignoreCase)
{
    auto v = t.View();
    std::size_t from = 0;
    // A start of 1 or less, or none, searches from the first unit; start k searches from index
    // k-1, and a start past the length fails. Example: "abcabc", "c", start 4 searches from index
    // 3, finds index 5 and returns 6.
    if (start && *start >= 2) {
        if (*start > std::int32_t(v.size()))
            return -1;
        from = std::size_t(*start - 1);
    }
    return ToPosition(FindIn(v, pattern.View(), from, ignoreCase));
}

std::int32_t WideFindLast(const WideText& t, const WideText& pattern, std::optional<std::int32_t> skip,
                          bool ignoreCase)
{
    auto v = t.View();
    auto p = pattern.View();
    if (p.empty())
        return -1;
    // A negative skip counts as 0. A skip at or past the length gives -1, and so does an empty
    // text.
    std::int64_t n = skip.value_or(0);
    if (n < 0)
        n = 0;
    if (n >= std::int64_t(v.size()))
        return -1;
    // Occurrences must start before the last n units; they may run into them.
    std::int64_t lastStart = std::int64_t(v.size()) - n - 1;
    // Scans starts backward from lastStart. Example: "abcab", "ab", skip 1 gives lastStart 3,
    // where "ab" fits and matches, so 4 is returned; skip 2 gives lastStart 2 and returns 1 for
    // the match at index 0.
    for (std::int64_t i = lastStart; i >= 0; --i) {
        if (std::size_t(i) + p.size() > v.size())
            continue;
        if (UnitsEqual(v.substr(std::size_t(i), p.size()), p, ignoreCase))
            return std::int32_t(i + 1);
    }
    return -1;
}

WideText WideAfterLast(const WideText& t, const WideText& pattern, bool ignoreCase)
{
    std::int32_t p = WideFindLast(t, pattern, 0, ignoreCase);
    if (p == -1)
        return t;
    auto v = t.View();
    // Points just past the last occurrence: "a.b.dds" with "." gives the terminated "dds".
    std::size_t from = std::min(v.size(), std::size_t(p - 1) + pattern.View().size());
    return Make(v.substr(from), false);
}

WideText WideBeforeFirst(const WideText& t, const WideText& pattern, bool ignoreCase)
{
    std::int32_t p = WideFind(t, pattern, std::nullopt, ignoreCase);
    // With no occurrence the result is an empty text, whereas WideAfterLast returns the whole
    // input.
    if (p == -1)
        return Make(u"", false);
    return Make(t.View().substr(0, std::size_t(p - 1)), false);
}

WideText WideFileName(const WideText& t) { return WideAfterLast(t, W(u"\\")); }
WideText WideExtension(const WideText& t) { return WideAfterLast(t, W(u".")); }
WideText WideBeforeFirstDot(const WideText& t) { return WideBeforeFirst(t, W(u".")); }

WideText WideReplaceAt(const WideText& t, std::int32_t p, std::int32_t n, const WideText& replacement)
{
    auto v = t.View();
    // p and n are clamped to the view: a position past the end appends, and n stops at the end.
    // Example: "abcdef", p 3, n 2, "X" gives at 2, count 2, and the result "abXef".
    std::size_t at = p <= 1 ? 0 : std::min(v.size(), std::size_t(p - 1));
    std::size_t count = n <= 0 ? 0 : std::min(v.size() - at, std::size_t(n));
    std::u16string s(v.substr(0, at));
    s += replacement.View();
    s += v.substr(at + count);
    return Make(s, false);
}

WideText WideReplace(const WideText& t, const WideText& pattern, const WideText& replacement,
                     std::optional<std::int32_t> start, std::int32_t howMany, bool ignoreCase)
{
    const std::int32_t P = WideLength(pattern);
    const std::int32_t R = WideLength(replacement);
    if (P == 0)
        return t;  // an empty pattern would match forever
    WideText r = t;
    std::int32_t replaced = 0;
    std::int32_t d = WideFind(r, pattern, start.value_or(1), ignoreCase);
    // d is the 1-based start of the match, and d + R is the position just after the inserted text.
    // Example: replacing "a" by "aa" in "aa": d 1 gives "aaa", the search from 3 gives "aaaa", and
    // the search from 5 passes length 4 and ends the loop.
    while (d != -1) {
        r = WideReplaceAt(r, d, P, replacement);
        // replaced is at least 1 here, so a howMany of 0 or below never stops the loop early.
        if (++replaced == howMany)
            break;
        // Search on right after the inserted text, never inside it.
        d = WideFind(r, pattern, d + R, ignoreCase);
    }
    return r;
}

WideText WideTrim(const WideText& t, bool bare)
{
    auto v = t.View();
    // An empty view returns the input as it is, keeping its bare or terminated form whatever bare
    // says.
    if (v.empty())
        return t;
    // Only the space U+0020 is trimmed; tabs and other blanks stay.
    while (!v.empty() && v.front() == u' ')
        v.remove_prefix(1);
    while (!v.empty() && v.back() == u' ')
        v.remove_suffix(1);
    return Make(v, bare);
}

WideText WideTrimRight(const WideText& t, bool bare)
{
    auto v = t.View();
    if (v.empty())
        return t;
    while (!v.empty() && v.back() == u' ')
        v.remove_suffix(1);
    return Make(v, bare);
}

namespace {

WideText FromAscii(const char* s, bool bare)
{
    std::u16string u;
    for (; *s; ++s)
        u.push_back(char16_t(static_cast<unsigned char>(*s)));
    return Make(u, bare);
}

} // namespace

WideText Int64ToHexWide(std::uint64_t value, std::int32_t width, bool cut)
{
    width = std::clamp(width, 0, 129);
    if (value == 0 && width > 0)
        return Make(std::u16string(std::size_t(width), u'0'), false);
    char buf[160];
    std::snprintf(buf, sizeof buf, "%0*" PRIX64, int(width), value);
    WideText out = FromAscii(buf, false);
    // cut keeps the rightmost width digits when the value needs more: 0x12345 at width 4 gives
    // "2345". Without cut, the text stays longer than width.
    if (cut && width > 0 && WideLength(out) > width)
        return WideRight(out, width, false);
    return out;
}

std::string FormatFormIdHex(std::uint64_t value, std::string_view prefix, std::int32_t width)
{
    std::string out(prefix);
    const WideText hex = Int64ToHexWide(value, width, false);
    for (char16_t c : hex.View())
        out.push_back(char(c));
    return out;
}

WideText Int64ToDecimalWide(std::uint64_t value, bool zeroPad, std::int32_t width, bool isUnsigned, bool bare)
{
    width = std::clamp(width, 0, 129);
    char buf[160];
    // Unless isUnsigned, the 64 bits are read as signed, so 0xFFFFFFFFFFFFFFFF gives "-1". zeroPad
    // puts zeros after the sign; otherwise spaces lead.
    if (!isUnsigned)
        std::snprintf(buf, sizeof buf, zeroPad ? "%0*" PRId64 : "%*" PRId64, int(width), std::int64_t(value));
    else
        std::snprintf(buf, sizeof buf, zeroPad ? "%0*" PRIu64 : "%*" PRIu64, int(width), value);
    return FromAscii(buf, bare);
}

std::string BytesToHexText(std::span<const std::uint8_t> bytes, std::string_view separator, std::int32_t groupSize)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    std::string pending;
    std::int32_t inGroup = 0;
    for (std::uint8_t b : bytes) {
        // Each new byte goes in front, so a group reads as a little-endian number.
        pending.insert(0, {digits[b >> 4], digits[b & 15]});
        ++inGroup;
        // A groupSize of 1 or less emits each byte on its own. Example: 12 34 56 78 with groupSize
        // 2 and separator " " gives "3412 7856".
        if (groupSize <= 1 || inGroup == groupSize) {
            out += pending;
            out += separator;
            pending.clear();
            inGroup = 0;
        }
    }
    if (!separator.empty() && out.size() >= separator.size())
        out.resize(out.size() - separator.size());
    return out;
}

std::uint64_t HexTextToInt64(std::string_view text, std::string* decimalOut, bool decimalWanted)
{
    static constexpr std::string_view digits = "0123456789ABCDEF";
    // Every character is one place; one that is not a hex digit counts as 0. Unsigned
    // arithmetic keeps the low 64 bits of a longer text.
    std::uint64_t value = 0;
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        auto d = digits.find(c);
        value = value * 16 + (d == std::string_view::npos ? 0 : std::uint64_t(d));
    }
    if (decimalOut)
        *decimalOut = decimalWanted ? std::to_string(std::int64_t(value)) : std::string();
    return value;
}

std::int32_t IndexOfText(std::span<const std::string> list, std::string_view text)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == text)
            return std::int32_t(i + 1);
    return 0;
}

bool IsDigitText(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

std::string WrapInMarkup(std::string_view text, std::optional<std::uint32_t> colour, bool bold, bool italic,
                         bool underline, bool strikeOut)
{
    std::string s(text);
    // The colour is written in decimal and wrapped first, so the tags added after it enclose it:
    // "x" with colour 255, bold and strikeOut gives <s><b><c=255>x</c></b></s>.
    if (colour)
        s = "<c=" + std::to_string(*colour) + ">" + s + "</c>";
    const std::array<std::pair<bool, const char*>, 4> tags{{{bold, "b"}, {italic, "i"}, {underline, "u"}, {strikeOut, "s"}}};
    for (auto [on, tag] : tags)
        if (on)
            s = std::string("<") + tag + ">" + s + "</" + tag + ">";
    return s;
}

// Each routine joins the halves, computes in 64 bits with unsigned wraparound, and splits the
// result again.
Int64Halves AddInt64(Int64Halves a, Int64Halves b) { return Int64Halves::From(a.Value() + b.Value()); }
Int64Halves SubInt64(Int64Halves a, Int64Halves b) { return Int64Halves::From(a.Value() - b.Value()); }
Int64Halves MulInt64Core(Int64Halves a, Int64Halves b) { return Int64Halves::From(a.Value() * b.Value()); }
Int64Halves MulInt64(Int64Halves a, Int64Halves b) { return MulInt64Core(a, b); }
Int64Halves MulToInt64(std::uint32_t x, std::uint32_t y) { return Int64Halves::From(std::uint64_t(x) * y); }
Int64Halves AddUInt32To64(std::uint32_t x, std::uint32_t y) { return Int64Halves::From(std::uint64_t(x) + y); }
// Counts of 64 or more give 0, since a shift that far is undefined in C++.
Int64Halves ShiftRightUInt64(Int64Halves a, std::uint32_t n) { return Int64Halves::From(n >= 64 ? 0 : a.Value() >> n); }
Int64Halves HalveUInt64(Int64Halves a) { return ShiftRightUInt64(a, 1); }
Int64Halves ShiftLeftUInt64(Int64Halves a, std::uint32_t n) { return Int64Halves::From(n >= 64 ? 0 : a.Value() << n); }
Int64Halves DoubleUInt64(Int64Halves a) { return ShiftLeftUInt64(a, 1); }
