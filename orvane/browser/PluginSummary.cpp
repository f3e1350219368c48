#include "orvane/browser/PluginSummary.h"

std::vector<LogPiece> ComposePluginSummary(std::int64_t size, std::string_view sizeText, const PluginHeader& header)
{
    if (size <= 0)
        return {{"> Read the file "}, {" failed !", kLogRed}, {"! ! !\r\n"}};
    // The masters stand one under another, after the 19 characters of "> Parent Masters : ".
    std::string masters;
    for (char c : header.masters) {
        masters += c;
        if (c == '\n' && masters.size() >= 2 && masters[masters.size() - 2] == '\r')
            masters += std::string(19, ' ');
    }
    std::string text = "> Size : " + std::string(sizeText) + "\r\n\r\n> Type : " +
                       ((header.flags & kHeaderMaster) ? "Master [ESM]" : "Plygin [ESP]") +
                       ((header.flags & kHeaderLocalized) ? " | Use Localized Strings" : "") +
                       "\r\n\r\n> Created By : " + header.author + "\r\n\r\n> Summary : " + header.description +
                       "\r\n\r\n> Parent Masters : " + masters;
    return {{text}};
}
