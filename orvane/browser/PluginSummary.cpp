#include "orvane/browser/PluginSummary.h"

#include "core/text/CodePage.h"

namespace {

// Words of the line in the UI language, as UTF-8.
LogPiece UiWords(std::u16string_view english, std::u16string_view simplified, std::u16string_view traditional,
                 std::uint32_t colour = kLogBlack)
{
    return {WideToUtf8(WideText(ChooseUiText16(english, simplified, traditional))), colour, false, true};
}

} // namespace

std::vector<LogPiece> ComposePluginSummary(std::int64_t size, std::string_view sizeText, const PluginHeader& header,
                                           std::string_view name, bool found)
{
    if (size <= 0) {
        // Which file, and why: a game master listed at the bottom need not be on disk.
        return {UiWords(u"> Read the file ", u"> 读取文件 ", u"> 讀取檔案 "),
                {std::string(name)},
                UiWords(u" failed !", u" 失败 !", u" 失敗 !", kLogRed),
                found ? UiWords(u" It cannot be read, or it is not a plug-in.\r\n", u" 无法读取，或者它不是插件。\r\n",
                                u" 無法讀取，或者它不是插件。\r\n")
                      : UiWords(u" It is not in the Data folder.\r\n", u" 它不在 Data 文件夹中。\r\n",
                                u" 它不在 Data 資料夾中。\r\n")};
    }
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
