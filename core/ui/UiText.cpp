/*
 * Text helpers for controls: counting multibyte text as a rich edit counts it, turning a
 * '|'-separated filter into a dialog's null-separated list, and parsing caption markup into styled
 * runs, from which the plain text is built.
 */
#include "UiText.h"

// Counts characters by subtracting one per pair: a byte of 0x80 or more, or a '\r', takes the next
// byte with it. "a\r\nb" has 4 bytes and one pair, so 3; a lone lead byte at the end counts alone.
std::int32_t RichEditTextLength(std::string_view text)
{
    std::int32_t pairs = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 || c == '\r') {
            ++pairs;
            ++i;
        }
    }
    return std::int32_t(text.size()) - pairs;
}

// '|' becomes a null and two more nulls end the list: "Text|*.txt" gives "Text\0*.txt\0\0", an
// empty filter just the two nulls.
std::vector<char16_t> PackDialogFilter(const WideText& filter)
{
    std::vector<char16_t> packed;
    for (char16_t c : filter.View())
        packed.push_back(c == u'|' ? u'\0' : c);
    packed.insert(packed.end(), {u'\0', u'\0'});
    return packed;
}

// Tags <b>, <i>, <u> and <s> set or clear their flag without counting nesting; <c=N> pushes a
// decimal colour and </c> pops back to the previous one or none. Each change flushes the text so
// far, so a run has one style and empty runs are dropped: "a<b>b</b>" gives "a" plain and "b"
// bold.
std::vector<MarkupRun> ParseCaptionMarkup(std::u16string_view text)
{
    std::vector<MarkupRun> runs;
    MarkupRun style;  // the style in force; its text is the run being collected
    std::vector<std::uint32_t> colours;  // colour tags nest
    auto flush = [&] {
        if (!style.text.empty())
            runs.push_back(style);
        style.text.clear();
    };
    // The flag a one-letter tag switches, or null.
    auto flagOf = [&](char16_t letter) -> bool* {
        switch (letter) {
        case u'b': return &style.bold;
        case u'i': return &style.italic;
        case u'u': return &style.underline;
        case u's': return &style.strikeOut;
        default: return nullptr;
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == u'<') {
            const size_t close = text.find(u'>', i);
            if (close != std::u16string_view::npos) {
                std::u16string_view tag = text.substr(i + 1, close - i - 1);
                const bool ending = !tag.empty() && tag[0] == u'/';
                if (ending)
                    tag.remove_prefix(1);
                bool known = false;
                if (tag.size() == 1 && flagOf(tag[0])) {
                    flush();
                    *flagOf(tag[0]) = !ending;
                    known = true;
                } else if (ending && tag == u"c") {
                    flush();
                    if (!colours.empty())
                        colours.pop_back();
                    style.colour = colours.empty() ? std::nullopt : std::optional(colours.back());
                    known = true;
                } else if (!ending && tag.size() > 2 && tag.substr(0, 2) == u"c=" && tag.size() <= 12) {
                    std::uint64_t value = 0;
                    bool digits = true;
                    for (char16_t d : tag.substr(2)) {
                        digits = digits && d >= u'0' && d <= u'9';
                        value = value * 10 + std::uint64_t(d - u'0');
                    }
                    if (digits && value <= 0xFFFFFFFFu) {
                        flush();
                        colours.push_back(std::uint32_t(value));
                        style.colour = colours.back();
                        known = true;
                    }
                }
                // An unknown tag, or a '<' without '>', falls through: only the '<' is kept and
                // the tag's letters follow as text.
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        style.text.push_back(text[i]);
        ++i;
    }
    flush();
    return runs;
}

std::u16string CaptionMarkupPlainText(std::u16string_view text)
{
    std::u16string plain;
    for (const MarkupRun& run : ParseCaptionMarkup(text))
        plain += run.text;
    return plain;
}
