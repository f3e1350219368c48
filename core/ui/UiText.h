// Text rules of the controls that need no Windows call.
#pragma once

#include "core/text/WideText.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The length of an 8-bit code-page text in rich-edit characters: a double-byte character
// (lead byte 0x80 or above) and a CR with the byte after it (CR LF is one paragraph mark in
// the control) count as one.
[[nodiscard]] std::int32_t RichEditTextLength(std::string_view text);

// A dialog filter "description|pattern|..." as the system takes it: every "|" a NUL, the
// list ended by two more NUL units.
[[nodiscard]] std::vector<char16_t> PackDialogFilter(const WideText& filter);
