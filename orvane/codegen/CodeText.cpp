#include "orvane/codegen/CodeText.h"

#include "orvane/codegen/ConsoleCodeBuilder.h"

#include "core/text/CodePage.h"
#include "gamedata/plugin/PluginCache.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

struct LabelRow {
    std::uint32_t bit;
    const char16_t* simplified;
    const char16_t* traditional;
};

constexpr std::array<LabelRow, 12> kLabels = {{
    {kCmdAdd, u"添加项目 = ", u"添加項目 = "},
    {kCmdEquip, u"装备项目 = ", u"裝備項目 = "},
    {kCmdRemove, u"移除项目 = ", u"移除項目 = "},
    {kCmdPlaceatme, u"创建项目 = ", u"創建項目 = "},
    {kCmdSetAV, u"设定属性 = ", u"設定屬性 = "},
    {kCmdSetAC, u"设定技能等级 = ", u"設定技能等級 = "},
    {kCmdModpcs, u"修改技能等级 = ", u"修改技能等級 = "},
    {kCmdModpca, u"修改属性 = ", u"修改屬性 = "},
    {kCmdForceAV, u"强制属性 = ", u"強制屬性 = "},
    {kCmdMoveTo, u"移动到已创建对象 = ", u"移動到已創建角色 = "},
    {kCmdSetEssential, u"置重要性 = ", u"設置重要"},
    {kCmdPrid, u"选中目标对象 = ", u"選中目標對象 = "},
}};

std::u16string Lower16(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return out;
}

} // namespace

std::u16string CommandMenuLabel(std::uint32_t bit)
{
    for (const LabelRow& row : kLabels)
        if (row.bit == bit)
            return ChooseUiText16(u"", row.simplified, row.traditional);
    return {};
}

std::u16string CodeDestinationSuffix(std::u16string_view code, std::int32_t page, std::u16string_view page3Caption)
{
    std::u16string out(code);
    if (page == 3)
        return out + u" -> [" + std::u16string(page3Caption) + u"]";
    if (page == 2)
        return out + u"\t" + ChooseUiText16(u" -> [Batch Code]", u" -> 默认编辑", u"默認編輯");
    return out + u"\t" + ChooseUiText16(u" -> [Console]", u" -> 复制到剪辑板", u" -> 復制到剪輯板");
}

std::u16string BatCommandForFile(std::u16string_view fileName, std::u16string_view title)
{
    std::size_t slash = fileName.rfind(u'\\');
    std::u16string name = Lower16(slash == std::u16string_view::npos ? fileName : fileName.substr(slash + 1));
    std::size_t lastDot = name.rfind(u'.');
    std::u16string line = name;
    if (lastDot != std::u16string::npos && name.substr(lastDot + 1) == u"txt")
        line = u"bat " + name.substr(0, name.find(u'.'));
    if (!title.empty())
        line += u"   ;" + std::u16string(title);
    return line;
}

std::u16string PridExtraText(std::u16string_view fileText)
{
    std::u16string out;
    out.reserve(fileText.size() + 1);
    for (std::size_t i = 0; i < fileText.size(); ++i) {
        out += fileText[i];
        if (fileText[i] == u'\r' && i + 1 < fileText.size() && fileText[i + 1] == u'\n')
            ++i;
    }
    if (!out.empty() && out.back() != u'\r')
        out += u'\r';
    return out;
}

std::vector<std::string> FormIdOwnerFiles(const PluginCache& cache)
{
    std::vector<std::string> owners = SplitMasterNames(cache.Header().masters);
    std::string path = cache.GetPath();
    std::size_t slash = path.find_last_of("\\/");
    owners.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    return owners;
}

std::string OwningFileOfFormId(std::string_view formIdHex, std::int32_t cacheIndex)
{
    if (cacheIndex < 1 || cacheIndex > std::int32_t(gPluginCaches.size()))
        return {};
    std::vector<std::string> owners = FormIdOwnerFiles(gPluginCaches[std::size_t(cacheIndex - 1)]);
    std::uint32_t top = HexTextToInt64(formIdHex.substr(0, 2), nullptr, false);
    return OwnerOfFormId(owners, std::min<std::uint32_t>(top, 0xFF) << 24);
}

std::optional<std::u16string> RaisedAmount(std::u16string_view digits, std::string_view amount)
{
    constexpr std::uint64_t kMax = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    auto parse = [&](auto text) -> std::optional<std::uint64_t> {
        std::uint64_t v = 0;
        bool any = false;
        for (auto c : text) {
            if (c == ' ' && !any)
                continue;
            if (c < '0' || c > '9')
                return std::nullopt;
            std::uint64_t d = std::uint64_t(c - '0');
            if (v > (kMax - d) / 10)
                return std::nullopt;
            v = v * 10 + d;
            any = true;
        }
        return any ? std::optional<std::uint64_t>(v) : std::nullopt;
    };
    auto have = parse(digits);
    auto add = parse(amount);
    if (!have || !add || *have > kMax - *add)
        return std::nullopt;
    std::string sum = std::to_string(*have + *add);
    return std::u16string(sum.begin(), sum.end());
}

std::u16string CodeToWide(std::string_view code)
{
    if (IsPlainAsciiCode(code))
        return std::u16string(code.begin(), code.end());
    return CodePageToWideBare(code, 0).Str();
}

void BatchCodeBuffer::Add(std::string_view file, std::string_view code, std::u16string_view name, bool appendName)
{
    if (last_ >= groups_.size() || groups_[last_].file != file) {
        auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.file == file; });
        if (group == groups_.end())
            group = groups_.insert(groups_.end(), Group{std::string(file),
                                                        CodePageToWideBare("#" + std::string(file) + "\r\n", 0).Str(),
                                                        {}, {}});
        last_ = std::size_t(group - groups_.begin());
    }
    Group& g = groups_[last_];
    g.starts.push_back(g.lines.size());
    AppendCodeWide(g.lines, code);
    if (appendName) {
        g.lines += u"   ;";
        g.lines += name.substr(0, name.find(u'\0'));
    }
    g.lines += u"\r\n";
}

std::u16string BatchCodeBuffer::Text() const
{
    std::size_t size = 0;
    for (const Group& g : groups_)
        size += g.header.size() + g.lines.size();
    std::u16string out;
    out.reserve(size);
    for (const Group& g : groups_) {
        out += g.header;
        std::size_t end = g.lines.size();
        for (std::size_t k = g.starts.size(); k-- > 0;) {
            out.append(g.lines, g.starts[k], end - g.starts[k]);
            end = g.starts[k];
        }
    }
    return out;
}

std::u16string BatchCodeBuffer::TakeText()
{
    std::u16string out = Text();
    Clear();
    return out;
}

namespace {

constexpr std::uint64_t kPieceBase = 0x100000001B3ull;

std::uint64_t PieceHash(std::u16string_view piece)
{
    std::uint64_t h = 0;
    for (char16_t c : piece)
        h = h * kPieceBase + std::uint64_t(c);
    return h;
}

// Every piece of the length in text, one rolling hash step each.
void HashPieces(std::u16string_view text, std::size_t length, std::unordered_set<std::uint64_t>& into)
{
    if (length == 0 || text.size() < length)
        return;
    std::uint64_t top = 1;  // kPieceBase to the power length - 1
    for (std::size_t i = 1; i < length; ++i)
        top *= kPieceBase;
    std::uint64_t h = PieceHash(text.substr(0, length));
    into.insert(h);
    for (std::size_t at = length; at < text.size(); ++at) {
        h = (h - std::uint64_t(text[at - length]) * top) * kPieceBase + std::uint64_t(text[at]);
        into.insert(h);
    }
}

} // namespace

bool TextPieceIndex::Indexes(std::size_t length) const
{
    return std::any_of(lengths_.begin(), lengths_.end(), [&](const auto& l) { return l.first == length; });
}

void TextPieceIndex::AddLength(std::size_t length, std::u16string_view text)
{
    if (Indexes(length))
        return;
    lengths_.emplace_back(length, std::unordered_set<std::uint64_t>());
    lengths_.back().second.reserve(text.size() + 1024);
    HashPieces(text, length, lengths_.back().second);
}

std::size_t TextPieceIndex::Reach() const
{
    std::size_t longest = 0;
    for (const auto& l : lengths_)
        longest = std::max(longest, l.first);
    return longest == 0 ? 0 : longest - 1;
}

void TextPieceIndex::Add(std::u16string_view around)
{
    for (auto& [length, hashes] : lengths_)
        HashPieces(around, length, hashes);
}

bool TextPieceIndex::MayHold(std::u16string_view piece) const
{
    for (const auto& [length, hashes] : lengths_)
        if (length == piece.size())
            return hashes.count(PieceHash(piece)) != 0;
    return true;  // a length nobody indexed: only a search can tell
}
