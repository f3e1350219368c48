/*
 * Turns a field's raw bytes into display text. FormatSubrecordValue picks a reading from the byte
 * count and the two flags: Hex and FloatText format 4-, 2- and 1-byte numbers, and LooksLikeText
 * gates converting zero-terminated bytes from the code page into wide text. Each reading sets a
 * one-letter tag, and bytes that fit no reading give an empty value.
 */
#include "SubrecordValue.h"

#include "core/text/CodePage.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Prints all eight hex digits and keeps only the last digits of them, so Hex(5, 2) gives "05" and
// Hex(0xFFFF, 4) gives "FFFF".
std::string Hex(std::uint32_t v, int digits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", v);
    return std::string(buffer + 8 - digits);
}

} // namespace

std::string FloatText(float value)
{
    // NaN and infinity are spelled out here, so every NaN shows as "nan" whatever its sign bit, as
    // the pattern 0xFFFFFFFF does.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, r.ptr);
}

bool LooksLikeText(std::span<const std::uint8_t> data)
{
    const std::size_t n = data.size();
    if (n == 0)
        return false;
    const std::uint8_t* zero = static_cast<const std::uint8_t*>(std::memchr(data.data(), 0, n));
    if (!zero)
        return false;
    // z counts the text plus its first zero; the n - z bytes after it must all be zeros and fewer
    // than z. For "ab\0\0", z is 3 and there is one padding zero.
    const std::size_t z = std::size_t(zero - data.data()) + 1;
    if (z == n)
        return true;
    if (data[n - 1] != 0 || n - z >= z)
        return false;
    for (std::size_t i = z; i < n; ++i)
        if (data[i] != 0)
            return false;
    for (std::size_t i = 0; i + 1 < z; ++i)
        if (data[i] < 9 || data[i] > 254)
            return false;
    return true;
}

SubrecordValue FormatSubrecordValue(std::span<const std::uint8_t> data, std::uint32_t codePage, bool numbers4,
                                    bool numbers2)
{
    SubrecordValue out;
    const std::size_t n = data.size();
    if (n == 4 && numbers4) {
        std::uint32_t u = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16 |
                          std::uint32_t(data[3]) << 24;
        float f;
        std::memcpy(&f, &u, 4);
        const auto v = std::int32_t(u);
        const std::string ft = FloatText(f);
        const std::string integer = "0x" + Hex(u, 8) + " [I=" + std::to_string(v) + "]";
        // A float that only prints in e-form, such as the denormal from bits 0x10 or 1e+06, is
        // shown as its integer instead.
        if (ft.find_first_of("eE") != std::string::npos) {
            out.text = integer;
            out.letter = "I";
        } else if (ft != "0") {
            out.text = "0x" + Hex(u, 8) + " [F=" + ft + "]";
            out.letter = "F";
        } else if (v != 0) {
            out.text = integer;
            out.letter = "I";
        } else {
            // All four bytes are zero: shown with no tag letter.
            out.text = "0x" + Hex(u, 8) + " [0]";
        }
        return out;
    }
    if (n == 2 && numbers2) {
        std::uint32_t u = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8;
        out.text = "0x" + Hex(u, 4) + " [i=" + std::to_string(u) + "]";
        out.letter = "i";
        return out;
    }
    if (n == 1) {
        // A zero byte shows nothing at all.
        if (data[0] != 0) {
            out.text = "0x" + Hex(data[0], 2) + " [b=" + std::to_string(data[0]) + "]";
            out.letter = "b";
        }
        return out;
    }
    if (LooksLikeText(data)) {
        const char* bytes = reinterpret_cast<const char*>(data.data());
        // Only the bytes before the first zero are converted; LooksLikeText has made sure that
        // zero exists.
        out.wide = CodePageToWideBare(std::string_view(bytes, ::strnlen(bytes, n)), codePage);
        out.letter = "S";
    }
    return out;
}
