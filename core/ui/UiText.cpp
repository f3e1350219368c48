#include "UiText.h"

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

std::vector<char16_t> PackDialogFilter(const WideText& filter)
{
    std::vector<char16_t> packed;
    for (char16_t c : filter.View())
        packed.push_back(c == u'|' ? u'\0' : c);
    packed.insert(packed.end(), {u'\0', u'\0'});
    return packed;
}
