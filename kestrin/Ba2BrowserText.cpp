/*
 * Looks up UI texts by id for the current language. A constant table holds the Simplified Chinese
 * and English text for each id. LanguageOfCodePage picks a starting language from a code page, and
 * GetUiText returns the matching column of the table for the language held in gBa2BrowserLanguage.
 */
#include "Ba2BrowserText.h"

#include "core/text/CodePage.h"

#include <string_view>

// Starts as English; the window sets it from the code page before it asks for any text.
int gBa2BrowserLanguage = kLanguageEnglish;

namespace {

struct UiTextRow {
    int id;
    std::u16string_view chinese;
    std::u16string_view english;
};

constexpr UiTextRow kTexts[] = {
    {1, u"选择要打开的BA2文件。", u"Select the file you want to open BA2."},
    {2, u"选择保存文件的路径。", u"Choose to save the file path."},
    {501, u"从这个位置导出数据", u"Exporting data from this location"},
    {1000, u"打开", u"Open"},
    {1001, u"列表模式", u"List View"},
    {1002, u"显示树模式", u"Tree View"},
    {1011, u"导出选中部分", u"Export selected files"},
    {1012, u"导出全部文件", u"Export all files"},
    {1091, u"Language", u"Language"},
    {3000, u"路径", u"Path"},
    {3001, u"头部", u"Head"},
    {3002, u"类型", u"Type"},
    {3003, u"尺寸", u"Size"},
    {3004, u"索引", u"Index"},
    {10002, u"将后缀名为（BA2）的文件拖放到窗口上即可查看其内容。",
     u"The file name suffix (BA2) Drag and drop onto the window to view its contents."},
    {kTextNameLeavesFolder, u"它的名称会离开所选的文件夹", u"its name leads out of the chosen folder"},
    {kTextCannotWrite, u"无法写入这个文件", u"the file cannot be written"},
    {kTextNoName, u"这个条目没有名称", u"the entry has no name"},
    {kTextSameName, u"另一个条目已经写在这个名称下", u"another entry was already written under this name"},
};

} // namespace

int LanguageOfCodePage(std::uint32_t codePage)
{
    // For example, 936 gives 0 (Simplified), 950 gives 1 (Traditional), and 1252 gives 2
    // (English).
    return codePage == 936 ? kLanguageSimplified : codePage == 950 ? kLanguageTraditional : kLanguageEnglish;
}

WideText GetUiText(int id)
{
    // A linear scan in which the first row with the id wins, so a duplicated id would hide its
    // later rows.
    for (const auto& row : kTexts) {
        if (row.id != id)
            continue;
        if (gBa2BrowserLanguage == kLanguageSimplified)
            return WideText(row.chinese);
        if (gBa2BrowserLanguage == kLanguageTraditional)
            return WideTerminated(ToTraditionalChinese(WideText(row.chinese)));
        return WideText(row.english);
    }
    return WideText(u"");
}
