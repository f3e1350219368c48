// "Enter": a small modal prompt for one 64-bit integer.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>

// Caller's protocol: OpenNumberEntryWindow; when it gives false or gNumberEntryAccepted is
// false, do nothing; otherwise use gNumberEntryValue.
extern bool gNumberEntryAccepted;
extern std::int64_t gNumberEntryValue;

// Shows the window modally over owner; false when it could not be made.
bool OpenNumberEntryWindow(HWND owner);

// The whole text (blanks around it allowed) as a number: an optional "-" and decimal digits,
// or "0x" / "0X" and up to 16 hexadecimal digits; nothing for any other text or one that does
// not fit in 64 bits. OK and Enter accept only such a text.
[[nodiscard]] std::optional<std::int64_t> NumberEntryText(std::string_view text);

// An optional "-" and decimal digits, or "0x" / "0X" and hexadecimal digits, up to the first
// character that does not belong; 0 when the text does not start with a number.
[[nodiscard]] std::int64_t ParseInt64Text(std::string_view text);
#endif
