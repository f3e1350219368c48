// The value of the batch-edit window in the form the record fields hold it: a weight as a
// 4-byte float, a defence as a 4-byte integer of hundredths.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int kBatchEditWeight = 1;
inline constexpr int kBatchEditDefence = 2;

// The number at the start of the text (blanks skipped, a sign, digits, a decimal point, an
// exponent); a text that starts with no number gives 0.
[[nodiscard]] double NumberOfText(std::string_view text);
// The integer part of the number times 100, worked out on the decimal digits themselves
// (1.15 gives 115, which a binary float would make 114), held to the 32-bit range.
[[nodiscard]] std::int32_t HundredthsOfText(std::string_view text);
// The little-endian bytes for the mode: weight the float of the number, defence its hundredths.
[[nodiscard]] std::array<std::uint8_t, 4> BatchEditValueBytes(int mode, std::string_view text);
