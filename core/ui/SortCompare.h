// The comparison behind a list view's column sort, on the cell texts of two rows.
#pragma once

#include "core/text/WideText.h"

#include <cstdint>
#include <string_view>

// Sort parameter: the kind in the low byte, kSortDescending (or any bit of 0xFF00) for the
// reverse order.
enum SortKind : std::uint32_t { kSortWholeNumber = 0, kSortText = 1, kSortHexNumber = 2, kSortRealNumber = 3 };
inline constexpr std::uint32_t kSortDescending = 0x100;

// A whole number as the system's integer reader takes it: leading blanks, a sign, decimal
// digits or "0x" and hex digits; 0 when the text does not begin with a number. Values wrap
// modulo 2^64 like the system's.
[[nodiscard]] std::int64_t ParseInt64Wide(std::u16string_view text);
// A real number at the start of the text (blanks, sign, digits, ".", exponent); 0 when none.
[[nodiscard]] double ParseRealWide(std::u16string_view text);

// The text order of kind kSortText (the list view uses the user-locale comparison).
using SortTextOrder = int (*)(const WideText& a, const WideText& b);

// Negative, zero or positive. Numbers are compared as values, never subtracted into an
// int, so values any distance apart keep their order. Real numbers closer than one
// thousandth compare equal. An unknown kind gives 0.
[[nodiscard]] int CompareSortTexts(const WideText& a, const WideText& b, std::uint32_t parameter,
                                   SortTextOrder textOrder);
