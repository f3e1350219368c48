/*
 * Window-free helpers for the scan: parsing "|"-joined remarks, archive lists and type filters,
 * matching archives to a plug-in, rounding numbers, and building the summary and tab texts. Pieces
 * does the splitting for the parsers, and RoundedText formats the summary's numbers.
 */
#include "orvane/browser/ScanText.h"

#include "gamedata/archive/ArchiveText.h"
#include "orvane/browser/RecordTypeTable.h"

#include "core/text/CodePage.h"
#include "core/text/WideText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Gives one more piece than there are separators: "a||b" gives "a", "", "b", and an empty text
// gives one empty piece. The pieces are views into text, so text must outlive them.
std::vector<std::string_view> Pieces(std::string_view text, char separator)
{
    std::vector<std::string_view> out;
    while (true) {
        std::size_t end = text.find(separator);
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return out;
        text.remove_prefix(end + 1);
    }
}

// Widens each char by its value, which is only meaningful for ASCII.
std::u16string Ascii16(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

} // namespace

std::uint32_t RemarkCodePage(std::string_view remark)
{
    // Only the first piece starting with "cp" counts; later pieces are not looked at. Digits are
    // read up to the first non-digit, so "cp936x" gives 936 and "cp" alone gives 0.
    for (std::string_view piece : Pieces(remark, '|')) {
        if (piece.size() < 2 || LowerArchiveText(piece.substr(0, 2)) != "cp")
            continue;
        std::uint32_t value = 0;
        for (char c : piece.substr(2)) {
            if (c < '0' || c > '9')
                break;
            value = value * 10 + std::uint32_t(c - '0');
        }
        return value;
    }
    return 0;
}

std::int32_t PluginArchiveKind(std::string_view archiveName, std::string_view pluginName)
{
    // Drops the plug-in's last four characters as its extension. A name shorter than four gives an
    // empty base, which every archive name matches.
    std::string base = LowerArchiveText(pluginName.substr(0, pluginName.size() >= 4 ? pluginName.size() - 4 : 0));
    std::string name = LowerArchiveText(archiveName);
    if (name.compare(0, base.size(), base) != 0)
        return -1;
    std::size_t dot = name.rfind('.');
    // The text after the last dot. A name with no dot gets an empty extension and so gives -1.
    std::string_view extension = dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot + 1);
    return extension == "bsa" ? 0 : extension == "ba2" ? 1 : -1;
}

bool IsArchiveMarkedSkipped(std::string_view archiveList, std::string_view archiveName)
{
    // A whole piece must equal "-" plus the name, with case ignored.
    std::string wanted = "-" + LowerArchiveText(archiveName);
    for (std::string_view piece : Pieces(archiveList, '|'))
        if (LowerArchiveText(piece) == wanted)
            return true;
    return false;
}

std::string RoundedText(double value, std::int32_t decimals)
{
    char buffer[64];
    // printf does the rounding, for example 3.456 with 2 decimals gives "3.46". Zeros are trimmed
    // only when a dot exists, so "100" with 0 decimals keeps its zeros.
    std::snprintf(buffer, sizeof buffer, "%.*f", int(decimals), value);
    std::string s = buffer;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    // A small negative value such as -0.001 prints as "-0.00" and trims to "-0", which is shown as
    // "0".
    return s == "-0" ? "0" : s;
}

std::u16string ScanSummaryText(const ScanFigures& f)
{
    return ScanSummaryChoices(f).front();
}

std::vector<std::u16string> ScanSummaryChoices(const ScanFigures& f)
{
    enum Piece { kCpu, kMemory, kMods, kFailed, kArchives, kMeasure, kTime, kPieceCount };
    std::u16string pieces[kPieceCount];
    // For example, 3400 MHz gives 3.4, shown as "CPU:3.4GHz".
    pieces[kCpu] = u"CPU:" + Ascii16(RoundedText(f.cpuMhz / 1000.0, 2)) + u"GHz";
    pieces[kMemory] = ChooseUiText16(u"Memory:", u"Memory:", u"Memory:") + f.freeMemory;
    pieces[kMods] = u"MODs:" + Ascii16(std::to_string(f.plugins));
    // At zero failures this piece stays empty, and the join below skips empty pieces in every
    // form.
    if (f.failed > 0)
        pieces[kFailed] = ChooseUiText16(u"Failed:", u"失败:", u"失敗:") + Ascii16(std::to_string(f.failed));
    pieces[kArchives] = u"BSAs:" + Ascii16(std::to_string(f.archives));
    pieces[kMeasure] = ChooseUiText16(u"Measure:", u"Measure:", u"Measure:") + f.measured;
    // For example, 12345 ms is 12.345 s, which rounds to "Time:12.3s" in the English texts.
    pieces[kTime] = ChooseUiText16(u"Time:", u"耗时:", u"Time:") + Ascii16(RoundedText(double(f.elapsedMs) / 1000.0, 1)) +
                    ChooseUiText16(u"s", u"秒", u"s");
    // Each form leaves out more of the pieces a user needs least.
    const std::vector<std::vector<Piece>> dropped = {
        {}, {kCpu}, {kCpu, kMemory}, {kCpu, kMemory, kMeasure}, {kCpu, kMemory, kMeasure, kArchives, kTime}};
    // Five forms. The last one keeps only the plug-in count and any failures.
    std::vector<std::u16string> out;
    for (const std::vector<Piece>& drop : dropped) {
        std::u16string text;
        for (int p = 0; p < kPieceCount; ++p) {
            if (pieces[p].empty() || std::find(drop.begin(), drop.end(), Piece(p)) != drop.end())
                continue;
            // Pieces are joined by two spaces.
            if (!text.empty())
                text += u"  ";
            text += pieces[p];
        }
        out.push_back(std::move(text));
    }
    return out;
}

std::u16string TypeTabCaption(const TypeCount& entry)
{
    // For example, "Books(17)". An unknown type shows its signature.
    return RecordTypeDisplayName(entry.type) + u"(" + Ascii16(std::to_string(entry.count)) + u")";
}

std::u16string TypeTabHint(const TypeCount& entry)
{
    return Ascii16(entry.type + "(" + std::to_string(entry.count) + ")");
}

std::u16string AllTabHint(std::int64_t rows)
{
    return Ascii16(WrapInMarkup("ALL", 33023u, true, false, false, false) + "(" + std::to_string(rows) + ")");
}

std::vector<std::string> SplitTypeFilter(std::string_view filter)
{
    std::vector<std::string> out;
    // An empty filter gives no pieces, whereas Pieces would give one empty piece.
    if (filter.empty())
        return out;
    for (std::string_view piece : Pieces(filter, '|'))
        out.emplace_back(piece);
    return out;
}
