/*
 * Models an INI file as a list of sections, each holding its raw lines. Parse splits bytes into
 * lines and starts a new IniSection at each header. Lookups and changes pass through FindSection
 * and then IniSection::FindKey and ValueStart, so a changed line keeps the text before its value.
 * ToBytes joins every section again with the line end Parse took from the file. gSettings is the
 * program-wide document that ReadSetting and WriteSetting use and that SaveSettingsFile writes
 * whole.
 */
#include "IniDocument.h"

#include "core/text/CodePage.h"
#include "core/files/FileIo.h"

#include <algorithm>

IniDocument gSettings;

namespace {

// Only spaces and tabs count as blanks; a stored line never holds CR, LF or NUL, because Parse
// splits at them and OneLine turns them into blanks.
constexpr std::string_view kBlanks = " \t";

// A view into text with the blanks at both ends removed; text of nothing but blanks gives an empty
// view, and "\t a b " gives "a b".
std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// min turns npos into line.size(), so callers test for the end with one comparison; in "k  " from
// 1 the result is 3.
std::size_t SkipBlanks(std::string_view line, std::size_t at)
{
    return std::min(line.find_first_not_of(kBlanks, at), line.size());
}

// Where the value of a key line of key starts (past the "=" and the blanks after it);
// npos when the line is no key line of key. Matched on the key's whole text rather than on
// the line's first "=", so a key holding "=" (a file name) still finds its line.
std::size_t ValueStart(std::string_view line, std::string_view key)
{
    // The key is trimmed, so " Games " finds "Games = 1"; a key of nothing but blanks then matches
    // any line whose first non-blank is "=", as in " = lone".
    key = Trimmed(key);
    const std::size_t at = SkipBlanks(line, 0);
    if (line.substr(at, key.size()) != key)
        return std::string_view::npos;
    // After the key, only blanks may come before "=", so the key "Ga" rejects "Games = 1" and
    // "GamesX = 2". For "  k = v" with key "k": at=2, equals=4, and the value starts at 6.
    const std::size_t equals = SkipBlanks(line, at + key.size());
    if (equals == line.size() || line[equals] != '=')
        return std::string_view::npos;
    return SkipBlanks(line, equals + 1);
}

bool IsKeyLine(std::string_view line, std::string_view key) { return ValueStart(line, key) != std::string_view::npos; }

// The whole line must be bracketed, with no trimming: " [C]" and "[D] " stay as plain lines, while
// "[]" is a header with an empty name.
bool IsHeader(std::string_view line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

// Each CR, LF or NUL is replaced one for one, so the length stays the same: "a\r\nb" becomes "a
// b".
std::string OneLine(std::string_view text)
{
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return line;
}

} // namespace

IniSection::IniSection(std::string_view name) : name_(OneLine(name)) {}

void IniSection::SetName(std::string_view name) { name_ = OneLine(name); }

void IniSection::AddLine(std::string_view text) { lines_.push_back(OneLine(text)); }

// A linear scan that returns the 1-based index of the first key line of key, or 0.
std::int32_t IniSection::FindKey(std::string_view key) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (IsKeyLine(lines_[i], key))
            return std::int32_t(i + 1);
    return 0;
}

std::string IniSection::GetValue(std::string_view key) const
{
    std::int32_t i = FindKey(key);
    if (!i)
        return {};
    const std::string& line = lines_[std::size_t(i - 1)];
    // The value is trimmed; an empty value or one of only blanks gives "", which the document's
    // getters treat as absent.
    return std::string(Trimmed(std::string_view(line).substr(ValueStart(line, key))));
}

// A key line the file holds keeps its own spelling of the key and the blanks before the
// value, so a hand-written "Games = 1" becomes "Games = 0" and never a second Games line.
void IniSection::SetValue(std::string_view key, std::string_view value)
{
    if (std::int32_t i = FindKey(key)) {
        std::string& line = lines_[std::size_t(i - 1)];
        // Keeps everything up to the value start, including the blanks after "=", and drops the
        // old value with its trailing blanks: "\tGames\t=\t1\t" becomes "\tGames\t=\t0".
        line = line.substr(0, ValueStart(line, key)) + OneLine(value);
    } else {
        // A new key line is appended at the end of the section, with no blanks around "=".
        lines_.push_back(OneLine(key) + "=" + OneLine(value));
    }
}

std::string IniSection::Line(std::int32_t i) const { return InRange(i) ? lines_[std::size_t(i - 1)] : std::string(); }

void IniSection::SetLine(std::int32_t i, std::string_view text)
{
    if (InRange(i))
        lines_[std::size_t(i - 1)] = OneLine(text);
}

std::int32_t IniSection::DeleteLine(std::int32_t i)
{
    if (!InRange(i))
        return 0;
    lines_.erase(lines_.begin() + (i - 1));
    return 1;
}

std::int32_t IniSection::ReplaceLine(std::int32_t i, std::string_view text)
{
    if (!InRange(i))
        return 0;
    lines_[std::size_t(i - 1)] = OneLine(text);
    return i;
}

// Compares the stored text exactly and replaces only the first equal line; the result is its
// 1-based index, or 0 when no line is equal.
std::int32_t IniSection::ReplaceLineText(std::string_view oldText, std::string_view newText)
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i] == oldText) {
            lines_[i] = OneLine(newText);
            return std::int32_t(i + 1);
        }
    }
    return 0;
}

// A section with no name writes no header, so the nameless first section comes back as the lines
// before the first header.
std::string IniSection::ToText(std::string_view lineEnd) const
{
    std::string out;
    if (!name_.empty())
        out += "[" + name_ + "]" + std::string(lineEnd);
    for (const auto& line : lines_)
        out += line + std::string(lineEnd);
    return out;
}

IniSection IniDocument::NewSection(std::string_view name) { return IniSection(std::string(name)); }

// The name goes through the IniSection constructor and the line through AddLine, so both lose any
// line breaks.
IniSection IniDocument::NewSection(std::string_view name, std::string_view key, std::string_view value)
{
    IniSection s{std::string(name)};
    s.AddLine(std::string(key) + "=" + std::string(value));
    return s;
}

std::int32_t IniDocument::Parse(std::span<const std::uint8_t> bytes)
{
    // Cleared first, so a parse replaces the whole document rather than adding to it.
    sections_.clear();
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The UTF-8 mark is skipped here and added back by ToBytes unless noMark is set.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // The first break decides: CR LF as a pair, otherwise the lone CR or LF; with no break at all
    // CR LF is used. For "[A]\na=1\r\n" the end is "\n".
    auto firstEnd = text.find_first_of("\r\n");
    if (firstEnd == std::string_view::npos || text.substr(firstEnd, 2) == "\r\n")
        lineEnd_ = "\r\n";
    else
        lineEnd_ = std::string(1, text[firstEnd]);
    // current starts as the nameless section; the first header pushes it even when it is empty.
    IniSection current;
    auto takeLine = [&](std::string_view line) {
        if (IsHeader(line)) {
            // The nameless section always comes first in a file that has a header, even empty.
            sections_.push_back(std::move(current));
            current = IniSection(std::string(line.substr(1, line.size() - 2)));
        } else if (!line.empty()) {
            // A NUL ends the line early: "k=v\0z" is stored as "k=v".
            auto nul = line.find('\0');
            current.lines_.emplace_back(nul == std::string_view::npos ? line : line.substr(0, nul));
        }
    };
    while (!text.empty()) {
        auto end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            takeLine(text);
            break;
        }
        takeLine(text.substr(0, end));
        // A CR LF pair is taken as one break and a lone CR or LF as one. Thus "c=3\n\r\n" gives
        // "c=3", then an empty line, which takeLine drops.
        text.remove_prefix(text.substr(end, 2) == "\r\n" ? end + 2 : end + 1);
    }
    // The last section is kept only if it has lines or a name, so an empty input or one holding
    // only the mark gives zero sections.
    if (current.LineCount() > 0 || !current.Name().empty())
        sections_.push_back(std::move(current));
    return SectionCount();
}

std::vector<std::uint8_t> IniDocument::ToBytes(bool noMark) const
{
    // The mark is added unless noMark is set, even when the parsed file had none.
    std::string text = noMark ? "" : "\xEF\xBB\xBF";
    for (const auto& s : sections_)
        text += s.ToText(lineEnd_);
    return {text.begin(), text.end()};
}

// Exact case; the first section of that name wins, and later ones of the same name are never
// reached by name.
std::int32_t IniDocument::FindSection(std::string_view name) const
{
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].Name() == name)
            return std::int32_t(i + 1);
    return 0;
}

std::string IniDocument::GetValue(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    return GetValueAt(FindSection(section), key, defaultValue);
}

std::string IniDocument::GetValueAt(std::int32_t s, std::string_view key, std::string_view defaultValue) const
{
    if (!InRange(s))
        return std::string(defaultValue);
    std::string v = sections_[std::size_t(s - 1)].GetValue(key);
    // An empty value gives the default, so "k=" reads the same as a missing key.
    return v.empty() ? std::string(defaultValue) : v;
}

WideText IniDocument::GetUtf8ValueAt(std::int32_t s, std::string_view key, const WideText& defaultValue) const
{
    if (!InRange(s))
        return defaultValue;
    // The value is converted from UTF-8; a missing key or an empty result gives the default.
    WideText w = CodePageToWideBare(sections_[std::size_t(s - 1)].GetValue(key), 65001);
    return WideLength(w) == 0 ? defaultValue : w;
}

std::int32_t IniDocument::GetIntAt(std::int32_t s, std::string_view key, std::int32_t defaultValue) const
{
    if (!InRange(s))
        return defaultValue;
    std::string v = sections_[std::size_t(s - 1)].GetValue(key);
    // Only a missing or empty value gives the default; a value that is present but not a number
    // parses to 0 ("abc") or to its numeric start ("12ab" gives 12).
    return v.empty() ? defaultValue : ParseIntText(v);
}

void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    // A missing section is appended at the end of the document, holding just this key line.
    if (std::int32_t s = FindSection(section))
        sections_[std::size_t(s - 1)].SetValue(key, value);
    else
        sections_.push_back(NewSection(section, key, value));
}

std::int32_t IniDocument::DeleteKey(std::string_view section, std::string_view key)
{
    std::int32_t s = FindSection(section);
    if (!s)
        return 0;
    auto& sec = sections_[std::size_t(s - 1)];
    std::int32_t i = sec.FindKey(key);
    return i ? sec.DeleteLine(i) : 0;
}

std::string IniDocument::SectionName(std::int32_t s) const
{
    return InRange(s) ? sections_[std::size_t(s - 1)].Name() : std::string();
}

void IniDocument::SetSectionName(std::int32_t s, std::string_view name)
{
    if (InRange(s))
        sections_[std::size_t(s - 1)].SetName(name);
}

IniSection IniDocument::Section(std::int32_t s) const
{
    return InRange(s) ? sections_[std::size_t(s - 1)] : IniSection();
}

void IniDocument::SetSection(std::int32_t s, const IniSection& section)
{
    if (InRange(s))
        sections_[std::size_t(s - 1)] = section;
}

std::int32_t IniDocument::DeleteSection(std::int32_t s)
{
    if (!InRange(s))
        return 0;
    sections_.erase(sections_.begin() + (s - 1));
    return 1;
}

std::int32_t IniDocument::SectionLineCount(std::int32_t s) const
{
    return InRange(s) ? sections_[std::size_t(s - 1)].LineCount() : 0;
}

std::string IniDocument::SectionLine(std::int32_t s, std::int32_t j) const
{
    return InRange(s) ? sections_[std::size_t(s - 1)].Line(j) : std::string();
}

void IniDocument::SetSectionLine(std::int32_t s, std::int32_t j, std::string_view text)
{
    if (InRange(s))
        sections_[std::size_t(s - 1)].SetLine(j, text);
}

void IniDocument::AddSectionLine(std::int32_t s, std::string_view text)
{
    if (InRange(s))
        sections_[std::size_t(s - 1)].AddLine(text);
}

std::int32_t IniDocument::ReplaceSectionLineText(std::int32_t s, std::string_view oldText, std::string_view newText)
{
    return InRange(s) ? sections_[std::size_t(s - 1)].ReplaceLineText(oldText, newText) : 0;
}

std::int32_t IniDocument::ReplaceSectionLine(std::int32_t s, std::int32_t j, std::string_view text)
{
    return InRange(s) ? sections_[std::size_t(s - 1)].ReplaceLine(j, text) : 0;
}

std::int32_t IniDocument::HasKey(std::string_view section, std::string_view key) const
{
    std::int32_t s = FindSection(section);
    // 1 whenever a key line exists, even one with an empty value, which GetValue would report as
    // the default.
    return s && sections_[std::size_t(s - 1)].FindKey(key) ? 1 : 0;
}

// Unlike ValueStart, this splits at the first "=", so "a=b=c" gives key "a" and value "b=c". For "
// k = a,b, " the "=" is at 3 and valueAt is 5.
std::optional<IniKeyLine> SplitIniKeyLine(std::string_view line)
{
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const std::size_t valueAt = SkipBlanks(line, equals + 1);
    return IniKeyLine{Trimmed(line.substr(0, equals)), Trimmed(line.substr(valueAt)), valueAt};
}

std::int32_t ParseIntText(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    // At most one sign; a sign with no digits after it gives 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::uint64_t value = 0;
    // "0x" is taken as hex only when it follows the sign; hex digits may be of either case.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        for (i += 2; i < text.size(); ++i) {
            char c = text[i];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0)
                break;
            // Overflow wraps within 64 bits, and only the low 32 bits are kept at the end.
            value = value * 16 + std::uint64_t(d);
        }
    } else {
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + std::uint64_t(text[i] - '0');
    }
    if (negative)
        value = 0 - value;
    // "0xFFFFFFFF" gives the bit pattern of -1.
    return std::int32_t(std::uint32_t(value));
}

std::string ReadSetting(std::string_view section, std::string_view key, std::string_view defaultValue)
{
    return gSettings.GetValue(section, key, defaultValue);
}

void WriteSetting(std::string_view section, std::string_view key, std::string_view value)
{
    gSettings.SetValue(section, key, value);
}

// Always written with the mark, whatever the file on disk had.
bool SaveSettingsFile(const WideText& path) { return WriteFileBytesAtomic(path, gSettings.ToBytes(false)); }
