// Text rules of the controls that need no Windows call.
#pragma once

#include "core/text/WideText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The length of an 8-bit code-page text in rich-edit characters: a double-byte character
// (lead byte 0x80 or above) and a CR with the byte after it (CR LF is one paragraph mark in
// the control) count as one.
[[nodiscard]] std::int32_t RichEditTextLength(std::string_view text);

// A dialog filter "description|pattern|..." as the system takes it: every "|" a NUL, the
// list ended by two more NUL units.
[[nodiscard]] std::vector<char16_t> PackDialogFilter(const WideText& filter);

// One piece of a caption written in the tab and tip markup (WrapInMarkup): "<c=N>" (a
// COLORREF in decimal), "<b>", "<i>", "<u>", "<s>" and their closing tags.
struct MarkupRun {
    std::u16string text;
    std::optional<std::uint32_t> colour;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    friend bool operator==(const MarkupRun&, const MarkupRun&) = default;
};
// The runs of a marked-up caption; anything that is not one of the tags stays text.
[[nodiscard]] std::vector<MarkupRun> ParseCaptionMarkup(std::u16string_view text);
// The caption without its tags.
[[nodiscard]] std::u16string CaptionMarkupPlainText(std::u16string_view text);
