/*
 * Builds the messages for a path that cannot be opened and for an entry the archive lacks, each as
 * a text before and a text after the quoted name. Pick chooses the language from the code page
 * passed in: 936 gives Simplified Chinese, 950 Traditional, any other English.
 */
#include "BrowserMessages.h"

namespace {

// Each language holds two texts; in kBefore and kAfter they are indexed by problem, in kEntry they
// are the parts before and after the name.
struct Texts {
    std::u16string_view english[2];
    std::u16string_view simplified[2];
    std::u16string_view traditional[2];
};

// Text before the quoted path, then after it; by problem (missing, folder).
constexpr Texts kBefore = {{u"The archive \"", u"The archive \""},
                           {u"无法打开归档 \"", u"无法打开归档 \""},
                           {u"無法開啟封存檔 \"", u"無法開啟封存檔 \""}};
constexpr Texts kAfter = {{u"\" cannot be opened: the file does not exist.",
                           u"\" cannot be opened: it is a folder, not an archive file."},
                          {u"\"：该文件不存在。", u"\"：它是一个文件夹，不是归档文件。"},
                          {u"\"：該檔案不存在。", u"\"：它是一個資料夾，不是封存檔。"}};

std::u16string_view Pick(const Texts& texts, int problem, std::uint32_t codePage)
{
    if (codePage == 936)
        return texts.simplified[problem];
    if (codePage == 950)
        return texts.traditional[problem];
    return texts.english[problem];
}

} // namespace

std::u16string PathProblemText(PathProblem problem, std::u16string_view path, std::uint32_t codePage)
{
    // Missing is index 0 and Folder index 1, the order of each pair in kBefore and kAfter.
    const int index = problem == PathProblem::Missing ? 0 : 1;
    std::u16string text(Pick(kBefore, index, codePage));
    text += path;
    text += Pick(kAfter, index, codePage);
    return text;
}

std::u16string EntryMissingText(std::u16string_view entry, std::uint32_t codePage)
{
    // Index 0 is put before the entry name and index 1 after it.
    static constexpr Texts kEntry = {{u"The archive holds no file or folder \"", u"\"."},
                                     {u"归档中没有文件或文件夹 \"", u"\"。"},
                                     {u"封存檔中沒有檔案或資料夾 \"", u"\"。"}};
    std::u16string text(Pick(kEntry, 0, codePage));
    text += entry;
    text += Pick(kEntry, 1, codePage);
    return text;
}
