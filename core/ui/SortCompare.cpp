/*
 * Reads numbers from UTF-16 cell texts and compares two cells by the kind in a sort parameter.
 * Whole and hex numbers go through ParseInt64Wide, real numbers through ParseRealWide, and text
 * through the caller's order.
 */
#include "SortCompare.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexDigit(char16_t c)
{
    if (IsDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

template <typename T>
int Order(T a, T b)
{
    // Uses only operator<, so values of any size give -1, 0 or 1 with no subtraction that could
    // overflow.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

std::int64_t ParseInt64Wide(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    std::uint64_t value = 0;
    // Hex needs at least one digit after the prefix: "0x" alone or "0xg" gives 0. Digits past 64
    // bits wrap in the unsigned accumulator.
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        i += 2;
        if (i >= text.size() || HexDigit(text[i]) < 0)
            return 0;
        for (; i < text.size() && HexDigit(text[i]) >= 0; ++i)
            value = value * 16 + std::uint64_t(HexDigit(text[i]));
    } else {
        if (i >= text.size() || !IsDigit(text[i]))
            return 0;
        for (; i < text.size() && IsDigit(text[i]); ++i)
            value = value * 10 + std::uint64_t(text[i] - u'0');
    }
    // Negating in unsigned arithmetic wraps instead of overflowing: "-9223372036854775808" reads
    // 2^63, and 0 - 2^63 converts to INT64_MIN.
    return std::int64_t(negative ? 0 - value : value);
}

double ParseRealWide(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    std::string ascii;
    // A minus is kept and a plus dropped, since std::from_chars accepts no leading plus.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            ascii += '-';
        ++i;
    }
    for (; i < text.size() && text[i] < 0x80 && text[i] > u' '; ++i)
        ascii += char(text[i]);
    double value = 0;
    auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    // from_chars parses the longest number at the start and ignores the rest. A parse failure, an
    // out-of-range value, an infinity or a NaN all give 0.
    return ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

int CompareSortTexts(const WideText& a, const WideText& b, std::uint32_t parameter, SortTextOrder textOrder)
{
    // Any bit in 0xFF00 swaps the operands, which reverses the order.
    const WideText& x = (parameter & 0xFF00) ? b : a;
    const WideText& y = (parameter & 0xFF00) ? a : b;
    switch (parameter & 0xFF) {
    case kSortWholeNumber:
        return Order(ParseInt64Wide(x.View()), ParseInt64Wide(y.View()));
    case kSortText:
        return textOrder(x, y);
    case kSortHexNumber:
        // The prefix makes the reader parse hex: "FF" reads 255 and "100" reads 256. An empty cell
        // becomes "0x" and reads 0.
        return Order(ParseInt64Wide(u"0x" + x.Str()), ParseInt64Wide(u"0x" + y.Str()));
    case kSortRealNumber: {
        // Scaled by 1000 and truncated toward zero: 1.0001 against 1.0002 gives trunc(-0.1) = -0,
        // which Order treats as equal to 0.
        double difference = std::trunc(ParseRealWide(x.View()) * 1000 - ParseRealWide(y.View()) * 1000);
        return Order(difference, 0.0);
    }
    default:
        return 0;
    }
}
