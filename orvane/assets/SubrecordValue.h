// How a record field's bytes are shown: as a number (4-byte float or integer, 2-byte short,
// 1 byte) or as text when they look like a zero-terminated string.
#pragma once

#include "core/text/WideText.h"

#include <cstdint>
#include <span>
#include <string>

struct SubrecordValue {
    std::string text;  // numbers: "0x3FC00000 [F=1.5]" and the like
    WideText wide;     // text fields, converted from the game's code page
    std::string letter;  // "I", "F", "i", "b", "S" or empty
    bool Shown() const { return !text.empty() || !wide.IsEmptyStorage(); }
};

// numbers4 / numbers2: show 4-byte / 2-byte data as numbers (the tree) or try them as text
// (the resource rules).
[[nodiscard]] SubrecordValue FormatSubrecordValue(std::span<const std::uint8_t> data, std::uint32_t codePage,
                                                  bool numbers4, bool numbers2);
// A single terminating zero, or a zero followed by fewer zeros than the text before it, all
// of whose bytes lie in 9..254.
[[nodiscard]] bool LooksLikeText(std::span<const std::uint8_t> data);
// A float as "%.6g" would show it, the same under every C runtime: "nan", "inf", "-inf".
[[nodiscard]] std::string FloatText(float value);
