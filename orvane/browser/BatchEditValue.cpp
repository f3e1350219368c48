/*
 * Parses the batch-edit window's text into a decimal digit string and a point position, then
 * builds either a double or a truncated integer of hundredths from those digits. The double goes
 * through from_chars on a normalised "0.digits e point" text, and the hundredths are read digit by
 * digit, so no binary rounding enters. BatchEditValueBytes chooses between the two by mode and
 * lays the 32 bits out little-endian.
 */
#include "orvane/browser/BatchEditValue.h"

#include <bit>
#include <charconv>
#include <limits>
#include <string>

namespace {

struct DecimalNumber {
    bool negative = false;
    std::string digits;  // integer digits, then fraction digits
    int pointAt = 0;     // digits before the decimal point, after the exponent
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

DecimalNumber ParseDecimal(std::string_view text)
{
    DecimalNumber n;
    std::size_t i = 0;
    // Only spaces and tabs are skipped; leading zeros stay in digits, which keeps pointAt right.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        n.negative = text[i++] == '-';
    std::size_t whole = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++whole)
        n.digits += text[i];
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i)
            n.digits += text[i];
    long exponent = 0;
    // An exponent counts only after at least one digit and with a character after the e, so a
    // trailing "3e" has none, and "3e-" gives exponent 0.
    if (!n.digits.empty() && i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool minus = false;
        if (text[j] == '-' || text[j] == '+')
            minus = text[j++] == '-';
        for (; j < text.size() && IsDigit(text[j]); ++j)
            exponent = std::min(exponent * 10 + (text[j] - '0'), 100000L);
        if (minus)
            exponent = -exponent;
    }
    // Example: "12.5e1" gives digits "125", two whole digits and exponent 1, so pointAt 3, which
    // reads as 125.
    n.pointAt = int(long(whole) + exponent);
    return n;
}

} // namespace

double NumberOfText(std::string_view text)
{
    DecimalNumber n = ParseDecimal(text);
    if (n.digits.empty())
        return 0;
    // Example: "12.5" becomes "0.125e2", so from_chars rounds once from the full digit string.
    std::string plain = "0." + n.digits + "e" + std::to_string(n.pointAt);
    double value = 0;
    std::from_chars(plain.data(), plain.data() + plain.size(), value);
    return n.negative ? -value : value;
}

std::int32_t HundredthsOfText(std::string_view text)
{
    DecimalNumber n = ParseDecimal(text);
    // Example: "1.15" gives digits "115" and pointAt 1, so keep is 3 and the loop reads 1, 1, 5
    // into 115; "25.5" pads a missing digit with 0 to 2550, and a pointAt below -1 keeps nothing
    // and gives 0.
    const int keep = n.pointAt + 2;  // digits left of the point after times 100
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    // The loop stops once value passes 2^31, already beyond either end of the int32 range, so long
    // inputs stay well inside int64.
    for (int k = 0; k < keep && value <= kLimit; ++k)
        value = value * 10 + (std::size_t(k) < n.digits.size() ? n.digits[std::size_t(k)] - '0' : 0);
    if (n.negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(value);
}

std::array<std::uint8_t, 4> BatchEditValueBytes(int mode, std::string_view text)
{
    std::uint32_t bits = 0;
    if (mode == kBatchEditWeight) {
        const double value = NumberOfText(text);
        constexpr double kFloatMax = std::numeric_limits<float>::max();
        const float weight = value > kFloatMax    ? std::numeric_limits<float>::infinity()
                             : value < -kFloatMax ? -std::numeric_limits<float>::infinity()
                                                  : float(value);
        // The float's IEEE bits are taken as they are, e.g. 2.5f is 0x40200000.
        bits = std::bit_cast<std::uint32_t>(weight);
    }
    else
        bits = std::uint32_t(HundredthsOfText(text));
    return {std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16), std::uint8_t(bits >> 24)};
}
