// WideText: UTF-16LE text as the controls and Unicode system calls take it, and the
// small library that cuts, searches, replaces, trims and formats such texts.
//
// A WideText is either terminated (its last unit is 0) or bare (no terminator). Its
// length is the number of units before the first 0 unit; units after it are ignored by
// every operation except WideLeft, which cuts the stored units.
// Positions are 1-based code-unit positions; "not found" is -1.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class WideText {
public:
    WideText() = default;  // the empty bare text
    // Terminated unless bare: the units of the view, then a 0 unit.
    explicit WideText(std::u16string_view units, bool bare = false);
    // Raw UTF-16LE bytes, stored as they are (an odd trailing byte is dropped).
    static WideText FromBytes(std::span<const std::uint8_t> bytes);
    static WideText FromUnits(std::vector<char16_t> units) { WideText t; t.units_ = std::move(units); return t; }

    const std::vector<char16_t>& Units() const { return units_; }
    std::vector<char16_t>& MutableUnits() { return units_; }
    std::vector<std::uint8_t> Bytes() const;
    std::size_t ByteSize() const { return units_.size() * 2; }
    bool IsTerminated() const { return !units_.empty() && units_.back() == 0; }
    bool IsEmptyStorage() const { return units_.empty(); }
    // The units before the first 0 unit.
    std::u16string Str() const;
    std::u16string_view View() const;

#ifdef _WIN32
    static WideText FromWide(std::wstring_view s, bool bare = false);
    std::wstring WStr() const;
#endif

    friend bool operator==(const WideText&, const WideText&) = default;

private:
    std::vector<char16_t> units_;
};

// For readable test failures.
void PrintTo(const WideText& t, std::ostream* os);

// A terminated WideText from a UTF-16 literal: W(u"abc").
inline WideText W(std::u16string_view s) { return WideText(s); }

// Cutting and measuring.
[[nodiscard]] std::int32_t WideLength(const WideText& t);
[[nodiscard]] WideText WideCutAtNul(const WideText& t, bool bare);
[[nodiscard]] WideText WideTerminated(const WideText& t);
[[nodiscard]] WideText WideStripTerminator(const WideText& t);
[[nodiscard]] WideText WideLeft(const WideText& t, std::int32_t n, bool bare);
[[nodiscard]] WideText WideRight(const WideText& t, std::int32_t n, bool bare);
[[nodiscard]] WideText WideConcat(const WideText& a, const WideText& b);
[[nodiscard]] WideText WideLower(const WideText& t);

// Searching. start and skip are optional (absent = from the first unit / nothing skipped).
[[nodiscard]] std::int32_t WideFind(const WideText& t, const WideText& pattern,
                                    std::optional<std::int32_t> start = std::nullopt, bool ignoreCase = false);
[[nodiscard]] std::int32_t WideFindLast(const WideText& t, const WideText& pattern,
                                        std::optional<std::int32_t> skip = std::nullopt, bool ignoreCase = false);
[[nodiscard]] WideText WideAfterLast(const WideText& t, const WideText& pattern, bool ignoreCase = false);
[[nodiscard]] WideText WideBeforeFirst(const WideText& t, const WideText& pattern, bool ignoreCase = false);
[[nodiscard]] WideText WideFileName(const WideText& t);
[[nodiscard]] WideText WideExtension(const WideText& t);
[[nodiscard]] WideText WideBeforeFirstDot(const WideText& t);

// Changing.
[[nodiscard]] WideText WideReplaceAt(const WideText& t, std::int32_t p, std::int32_t n, const WideText& replacement);
// howMany 0 (or below) replaces every occurrence.
[[nodiscard]] WideText WideReplace(const WideText& t, const WideText& pattern, const WideText& replacement,
                                   std::optional<std::int32_t> start = std::nullopt, std::int32_t howMany = 0,
                                   bool ignoreCase = false);
[[nodiscard]] WideText WideTrim(const WideText& t, bool bare);
[[nodiscard]] WideText WideTrimRight(const WideText& t, bool bare);

// Formatting. Widths above 129 are outside the range of the system formatter these mirror.
[[nodiscard]] WideText Int64ToHexWide(std::uint64_t value, std::int32_t width, bool cut);
// prefix + the value in upper-case hex, "0"-padded to width, never cut.
[[nodiscard]] std::string FormatFormIdHex(std::uint64_t value, std::string_view prefix = {}, std::int32_t width = 8);
// The value as signed decimal text unless isUnsigned ("-" for a negative value).
[[nodiscard]] WideText Int64ToDecimalWide(std::uint64_t value, bool zeroPad, std::int32_t width, bool isUnsigned,
                                          bool bare);

// Routines on 8-bit texts.
[[nodiscard]] std::string BytesToHexText(std::span<const std::uint8_t> bytes, std::string_view separator,
                                         std::int32_t groupSize);
// The number written in hex digits (case ignored), the low 64 bits of a longer text. When
// decimalWanted, its decimal text (as a signed value) goes to decimalOut.
[[nodiscard]] std::uint64_t HexTextToInt64(std::string_view text, std::string* decimalOut, bool decimalWanted);
// 1-based index of the first entry equal to text (case counts), 0 when none.
[[nodiscard]] std::int32_t IndexOfText(std::span<const std::string> list, std::string_view text);
[[nodiscard]] bool IsDigitText(std::string_view text);
[[nodiscard]] std::string WrapInMarkup(std::string_view text, std::optional<std::uint32_t> colour, bool bold,
                                       bool italic, bool underline, bool strikeOut);

// 64-bit integers as (low, high) halves; every routine computes modulo 2^64.
struct Int64Halves {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    static Int64Halves From(std::uint64_t v) { return {std::uint32_t(v), std::uint32_t(v >> 32)}; }
    std::uint64_t Value() const { return (std::uint64_t(high) << 32) | low; }
    friend bool operator==(const Int64Halves&, const Int64Halves&) = default;
};
[[nodiscard]] Int64Halves AddInt64(Int64Halves a, Int64Halves b);
[[nodiscard]] Int64Halves SubInt64(Int64Halves a, Int64Halves b);
[[nodiscard]] Int64Halves MulInt64Core(Int64Halves a, Int64Halves b);
[[nodiscard]] Int64Halves MulInt64(Int64Halves a, Int64Halves b);
[[nodiscard]] Int64Halves MulToInt64(std::uint32_t x, std::uint32_t y);
[[nodiscard]] Int64Halves AddUInt32To64(std::uint32_t x, std::uint32_t y);
[[nodiscard]] Int64Halves ShiftRightUInt64(Int64Halves a, std::uint32_t n);
[[nodiscard]] Int64Halves HalveUInt64(Int64Halves a);
[[nodiscard]] Int64Halves ShiftLeftUInt64(Int64Halves a, std::uint32_t n);
[[nodiscard]] Int64Halves DoubleUInt64(Int64Halves a);
