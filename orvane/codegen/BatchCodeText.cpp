/*
 * Reads batch code files from raw bytes into UTF-16 text while recording how they were stored, and
 * turns text back into bytes in that stored form. ReadCodeFile decodes the bytes, then re-encodes
 * the result with EncodeWhole and compares it with the input to decide whether a write-back would
 * be byte for byte. On save, FitLineEnds puts an editor's CR LF text into the recorded line ends,
 * and EncodeCodeFile encodes it, trying line by line to find one that cannot be held.
 * RebaseCodeText rewrites the FormID second word of code lines from the nearest '#' header, and
 * the bulk edits share WalkCodeLines to rewrite first words or amounts; the comma-list helpers
 * compare items ignoring ASCII case.
 */
#include "orvane/codegen/BatchCodeText.h"

#include "core/text/CodePage.h"
#include "core/text/WideText.h"

#include <algorithm>
#include <array>

namespace {

using Bytes = std::span<const std::uint8_t>;

// True when b begins with every byte of mark; a b shorter than the mark never matches.
bool StartsWith(Bytes b, std::initializer_list<std::uint8_t> mark)
{
    return b.size() >= mark.size() && std::equal(mark.begin(), mark.end(), b.begin());
}

// Lenient: a broken sequence becomes U+FFFD, which the write-back check then catches.
std::u16string DecodeUtf8(Bytes b)
{
    std::u16string out;
    // No input byte yields more than one UTF-16 unit (four bytes give two), so the byte count
    // bounds the output.
    out.reserve(b.size());
    std::size_t i = 0;
    while (i < b.size()) {
        std::uint32_t c = b[i];
        if (c < 0x80) {
            out.push_back(char16_t(c));
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes: F0–F4 three, E0–EF two, C2–DF one;
        // 80–C1 (a stray continuation byte or an overlong two-byte lead) gets -1.
        int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
        // Bytes F5–FF pass the c >= 0xE0 test above and would get 2; they begin no valid sequence.
        if (c >= 0xF5)
            extra = -1;
        // A sequence cut off by the end of the bytes also counts as broken. Only the lead byte is
        // replaced and skipped, so the bytes after it are decoded again on their own.
        if (extra < 0 || i + std::size_t(extra) >= b.size()) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: mask 0x1F, 0x0F or 0x07 for 1, 2 or 3
        // continuation bytes; e.g. C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        std::uint32_t value = c & (0x3Fu >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            std::uint8_t n = b[i + std::size_t(k)];
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            value = (value << 6) | (n & 0x3F);
        }
        // The smallest value each sequence length may carry; anything lower is an overlong form.
        static constexpr std::array<std::uint32_t, 4> kMin{0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, values past the Unicode range and encoded surrogates, each as a
        // single U+FFFD for the lead byte.
        if (!ok || value < kMin[std::size_t(extra)] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // Above the BMP the value is split into a surrogate pair: 0x1F600 - 0x10000 = 0xF600, high
        // 0xD800 + 0x3D = 0xD83D, low 0xDC00 + 0x200 = 0xDE00.
        if (value >= 0x10000) {
            value -= 0x10000;
            out.push_back(char16_t(0xD800 + (value >> 10)));
            out.push_back(char16_t(0xDC00 + (value & 0x3FF)));
        } else {
            out.push_back(char16_t(value));
        }
        i += std::size_t(extra) + 1;
    }
    return out;
}

// A lone surrogate cannot be held.
bool EncodeUtf8(std::u16string_view u, std::vector<std::uint8_t>& out)
{
    // Appends to out without clearing it, so a mark the caller already put there stays in front;
    // on false, out keeps the bytes written so far.
    for (std::size_t i = 0; i < u.size(); ++i) {
        std::uint32_t c = u[i];
        // A high surrogate needs a low one right after it; the pair is joined into one code point
        // and the low unit skipped.
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 >= u.size() || u[i + 1] < 0xDC00 || u[i + 1] >= 0xE000)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
        } else if (c >= 0xDC00 && c < 0xE000) {
            return false;
        }
        // The thresholds 0x80, 0x800 and 0x10000 pick the 1-, 2-, 3- or 4-byte form.
        if (c < 0x80) {
            out.push_back(std::uint8_t(c));
        } else if (c < 0x800) {
            out.push_back(std::uint8_t(0xC0 | (c >> 6)));
            out.push_back(std::uint8_t(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(std::uint8_t(0xE0 | (c >> 12)));
            out.push_back(std::uint8_t(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(std::uint8_t(0x80 | (c & 0x3F)));
        } else {
            out.push_back(std::uint8_t(0xF0 | (c >> 18)));
            out.push_back(std::uint8_t(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(std::uint8_t(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(std::uint8_t(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// Valid when decoding and re-encoding give the bytes back: a broken byte became U+FFFD, whose
// three-byte form differs from the single byte it replaced.
bool ValidUtf8(Bytes b)
{
    std::vector<std::uint8_t> back;
    return EncodeUtf8(DecodeUtf8(b), back) && std::equal(back.begin(), back.end(), b.begin(), b.end());
}

std::u16string DecodeUtf16(Bytes b, bool bigEndian)
{
    // An odd trailing byte is dropped, so the write-back comparison in ReadCodeFile then sees one
    // byte fewer.
    std::u16string out(b.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = bigEndian ? char16_t((b[2 * i] << 8) | b[2 * i + 1]) : char16_t(b[2 * i] | (b[2 * i + 1] << 8));
    return out;
}

// The UTF-16 forms, with or without a mark; their final zero takes two bytes.
bool IsUtf16Form(CodeFileForm f)
{
    return f == CodeFileForm::Utf16Le || f == CodeFileForm::Utf16LeMark || f == CodeFileForm::Utf16BeMark;
}

// Without a mark: even length, 0 bytes at odd offsets only (one before the very end at
// least, so an 8-bit text with its final 0 is not taken), no 0 unit but a last one.
bool LooksLikeUtf16Le(Bytes b)
{
    // Only units before the last are checked, so the last unit may be 00 00 (a final zero). E.g.
    // "#\0a\0" checks unit 0 only: '#' is nonzero and the byte after it is 0, so it is taken.
    if (b.size() < 4 || b.size() % 2)
        return false;
    bool oddZero = false;
    for (std::size_t i = 0; i + 2 < b.size(); i += 2) {
        if (b[i] == 0)
            return false;
        oddZero = oddZero || b[i + 1] == 0;
    }
    return oddZero;
}

// The bytes of the text in an 8-bit code page, or nothing when a character does not come
// back unchanged (no default characters, no best-fit replacements).
std::optional<std::string> EncodeCodePage(std::u16string_view u, std::uint32_t codePage)
{
    if (u.empty())
        return std::string();
    bool used = false;
    // used reports that the converter had to put in the default character.
    std::string bytes = WideToCodePage(WideText(u, true), codePage, std::string_view("?"), &used);
    if (used)
        return std::nullopt;
    // The round trip also rejects a best-fit mapping, which converts without the default character
    // but gives back a different one.
    WideText back = CodePageBytesToWide(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), codePage);
    if (back.View() != u)
        return std::nullopt;
    return bytes;
}

std::optional<std::vector<std::uint8_t>> EncodeWhole(std::u16string_view text, const CodeFileEncoding& e)
{
    std::vector<std::uint8_t> out;
    // The extra 8 leave room for a mark and a final zero.
    out.reserve(text.size() + 8);
    switch (e.form) {
    case CodeFileForm::Utf8Mark:
        // The mark goes first and the case falls through, so the UTF-8 bytes are appended after
        // it.
        out = {0xEF, 0xBB, 0xBF};
        [[fallthrough]];
    case CodeFileForm::Utf8:
        if (!EncodeUtf8(text, out))
            return std::nullopt;
        break;
    case CodeFileForm::Utf16LeMark:
    case CodeFileForm::Utf16BeMark:
    case CodeFileForm::Utf16Le: {
        const bool big = e.form == CodeFileForm::Utf16BeMark;
        if (e.form != CodeFileForm::Utf16Le)
            out = big ? std::vector<std::uint8_t>{0xFE, 0xFF} : std::vector<std::uint8_t>{0xFF, 0xFE};
        // Units are written as they are, unpaired surrogates included, so the UTF-16 forms never
        // fail here.
        for (char16_t c : text) {
            out.push_back(std::uint8_t(big ? c >> 8 : c & 0xFF));
            out.push_back(std::uint8_t(big ? c & 0xFF : c >> 8));
        }
        break;
    }
    case CodeFileForm::CodePage: {
        std::optional<std::string> bytes = EncodeCodePage(text, e.codePage);
        if (!bytes)
            return std::nullopt;
        out.assign(bytes->begin(), bytes->end());
        break;
    }
    }
    // One 0 byte for the 8-bit forms, two for UTF-16.
    if (e.finalZero)
        out.insert(out.end(), IsUtf16Form(e.form) ? 2 : 1, 0);
    return out;
}

// Folds ASCII letters only; any other character comes back unchanged.
char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

std::u16string Lower(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        c = Lower(c);
    return out;
}

// Only word is folded, so lowerPrefix must already be lower case: "PLAYER.additem" matches
// u"player.".
bool StartsWithNoCase(std::u16string_view word, std::u16string_view lowerPrefix)
{
    if (word.size() < lowerPrefix.size())
        return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i)
        if (Lower(word[i]) != lowerPrefix[i])
            return false;
    return true;
}

bool IsHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsHexText(std::u16string_view s)
{
    return std::all_of(s.begin(), s.end(), IsHex);
}

// Eight characters: two index characters (hex, or "--" for an unlisted plug-in) then six hex
// digits. "--001D8B" passes, "0500XD8B" does not.
bool IsFormIdText(std::u16string_view s)
{
    return s.size() == 8 && IsHexText(s.substr(2)) && (IsHexText(s.substr(0, 2)) || s.substr(0, 2) == u"--");
}

// An empty text, or "-" alone, also passes because all_of holds on nothing, so in SetCodeAmounts
// an empty third word left by two blanks is replaced.
bool IsIntegerText(std::u16string_view s)
{
    if (!s.empty() && s[0] == u'-')
        s.remove_prefix(1);
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Lines at CR LF; a CR LF at the very end gives no empty last line.
std::vector<std::u16string_view> SplitLines(std::u16string_view text)
{
    // Only CR LF ends a line here; a lone LF stays inside the line.
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u"\r\n", start);
        if (end == std::u16string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Both views point into the text being split, so that text must outlive the vector of lines.
struct Line {
    std::u16string_view text;
    std::u16string_view end;  // "\r\n", "\n", or nothing for a last line without a break
};

// Lines at LF or CR LF, each with its own end; a break at the very end gives no empty last line.
std::vector<Line> SplitLinesKeepingEnds(std::u16string_view text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find(u'\n', start);
        if (lf == std::u16string_view::npos) {
            lines.push_back({text.substr(start), {}});
            break;
        }
        // A CR just before the LF goes into end; a lone CR anywhere else stays in text.
        const std::size_t end = lf > start && text[lf - 1] == u'\r' ? lf - 1 : lf;
        lines.push_back({text.substr(start, end - start), text.substr(end, lf + 1 - end)});
        start = lf + 1;
    }
    return lines;
}

CodeFileLineEnds LineEndsOf(std::u16string_view text)
{
    bool crlf = false, lf = false;
    for (std::size_t i = text.find(u'\n'); i != std::u16string_view::npos; i = text.find(u'\n', i + 1))
        (i > 0 && text[i - 1] == u'\r' ? crlf : lf) = true;
    CodeFileLineEnds ends;
    // LF alone is recorded only when there are lone LFs and no CR LF at all; a text with no break
    // keeps CR LF.
    ends.lf = lf && !crlf;
    // An empty text keeps FinalBreak::AsText.
    if (!text.empty())
        ends.finalBreak = text.back() == u'\n' ? FinalBreak::Present : FinalBreak::Absent;
    return ends;
}

// Words between single blanks; two blanks give an empty word, a blank at the very end none.
std::vector<std::u16string> SplitWords(std::u16string_view line)
{
    // E.g. "a  b" gives "a", "", "b"; "a " gives "a"; "x  " gives "x", ""; " " gives one empty
    // word; "" gives none.
    std::vector<std::u16string> words;
    std::size_t start = 0;
    for (;;) {
        std::size_t blank = line.find(u' ', start);
        if (blank == std::u16string_view::npos) {
            // With no blank left, a word is added unless the line ended right after a blank;
            // words.empty() holds here only for an empty line, which is cleared below.
            if (start < line.size() || words.empty())
                words.emplace_back(line.substr(start));
            break;
        }
        words.emplace_back(line.substr(start, blank - start));
        start = blank + 1;
        // A single blank at the very end ends the split without an empty word.
        if (start == line.size())
            break;
    }
    if (line.empty())
        words.clear();
    return words;
}

// Single blanks between words, so "x", "" joins back to "x ".
std::u16string JoinWords(const std::vector<std::u16string>& words)
{
    std::u16string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i)
            out += u' ';
        out += words[i];
    }
    return out;
}

// Strips blanks only; tabs and other white space stay.
std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && s.front() == u' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == u' ')
        s.remove_suffix(1);
    return s;
}

// The new FormID text: the index, then the object digits fitted to the rest of 8. An FE code
// of a game with light plug-ins holds three object digits, any other six.
std::u16string RebasedFormId(std::u16string_view code, std::u16string_view index, bool lightGame)
{
    // The object digits are everything after the two index characters; an FE code of a light game
    // keeps only its last three, code[5..].
    std::u16string_view object = code.substr(2);
    if (lightGame && Lower(code[0]) == u'f' && Lower(code[1]) == u'e')
        object = code.substr(5);
    // Worked: "05001D8B" with index "0A" gives width 6 and "0A001D8B"; light "FE007D8B" with "0A"
    // pads "D8B" to "000D8B", giving "0A000D8B"; "0A001D8B" with "FE001" keeps the low "D8B",
    // giving "FE001D8B".
    const std::size_t width = index.size() < 8 ? 8 - index.size() : 0;
    // Too many object digits keeps the lowest ones; too few is padded with leading zeros.
    std::u16string digits(object.size() > width ? object.substr(object.size() - width) : object);
    digits.insert(0, width - digits.size(), u'0');
    return std::u16string(index) + digits;
}

// The walk shared by the bulk edits: trimmed lines, headers kept, the words of code lines
// transformed, every line ended by CR LF.
template <class Transform>
std::u16string WalkCodeLines(std::u16string_view text, Transform transform)
{
    std::u16string out;
    out.reserve(text.size() + 16);
    for (std::u16string_view raw : SplitLines(text)) {
        std::u16string_view line = Trim(raw);
        // A '#' counts as a header only after trimming; the header is written trimmed but
        // otherwise unchanged.
        if (!line.empty() && line[0] == u'#') {
            out += line;
        } else {
            std::vector<std::u16string> words = SplitWords(line);
            // The transform only sees a non-empty word list, so it may use words[0] without a
            // check.
            if (!words.empty())
                transform(words);
            out += Trim(JoinWords(words));
        }
        // Every line, a last one without a break included, is ended by CR LF.
        out += u"\r\n";
    }
    return out;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// Equal lengths and the same bytes after ASCII case folding.
bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

} // namespace

CodeFileText ReadCodeFile(std::span<const std::uint8_t> bytes, std::uint32_t gameCodePage,
                          std::uint32_t programCodePage)
{
    // Without a mark a file is in the code page the game's files are written in; at a UTF-8 game
    // one that is not UTF-8 is in the program's.
    const std::uint32_t eightBit =
        gameCodePage != 65001 && IsCodePageKnown(gameCodePage) ? gameCodePage : programCodePage;
    CodeFileText out;
    // The defaults returned when the size cap stops reading: the 8-bit form in eightBit and an
    // empty text.
    out.encoding = {CodeFileForm::CodePage, eightBit, false, {}};
    // A file above the cap gets no text and complete false, so nothing writes it back.
    if (bytes.size() > kCodeFileSizeCap) {
        out.complete = false;
        return out;
    }
    Bytes body = bytes;
    CodeFileForm form = CodeFileForm::CodePage;
    // Marks come first, then unmarked UTF-16 LE; unmarked UTF-8 is tried only at a 65001 game, and
    // anything else stays in the 8-bit code page.
    if (StartsWith(bytes, {0xFF, 0xFE})) {
        form = CodeFileForm::Utf16LeMark;
        body = bytes.subspan(2);
    } else if (StartsWith(bytes, {0xFE, 0xFF})) {
        form = CodeFileForm::Utf16BeMark;
        body = bytes.subspan(2);
    } else if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        form = CodeFileForm::Utf8Mark;
        body = bytes.subspan(3);
    } else if (LooksLikeUtf16Le(bytes)) {
        form = CodeFileForm::Utf16Le;
    } else if (gameCodePage == 65001) {
        Bytes text = bytes;
        // One trailing 0 is allowed as the writers' final zero; any other 0 rules UTF-8 out, and
        // the file stays in the code page.
        if (!text.empty() && text.back() == 0)
            text = text.first(text.size() - 1);
        if (std::find(text.begin(), text.end(), 0) == text.end() && ValidUtf8(text))
            form = CodeFileForm::Utf8;
    }
    out.encoding.form = form;
    // The code page is kept only for the CodePage form and is 0 for the others, as in
    // GameEncoding.
    out.encoding.codePage = form == CodeFileForm::CodePage ? eightBit : 0;
    // The text ends at the first 0; a single 0 (unit) at the very end is the writers' own.
    if (IsUtf16Form(form)) {
        std::u16string units = DecodeUtf16(body, form == CodeFileForm::Utf16BeMark);
        std::size_t zero = units.find(u'\0');
        if (zero != std::u16string::npos) {
            // finalZero needs the first 0 unit to be the last unit and no odd trailing byte; the
            // text ends at that 0 either way, and anything after it makes the write-back
            // comparison fail.
            out.encoding.finalZero = zero + 1 == units.size() && body.size() % 2 == 0;
            units.resize(zero);
        }
        out.text = std::move(units);
    } else {
        auto zero = std::find(body.begin(), body.end(), 0);
        // Same rule for 8-bit and UTF-8 bytes: a final zero only when the first 0 is the last
        // byte.
        out.encoding.finalZero = zero != body.end() && zero + 1 == body.end();
        Bytes text = body.first(std::size_t(zero - body.begin()));
        if (form == CodeFileForm::CodePage)
            out.text = CodePageBytesToWide(text, eightBit).Str();
        else
            out.text = DecodeUtf8(text);
    }
    // Line ends are taken from the decoded text, so UTF-16 files record theirs too.
    out.encoding.lineEnds = LineEndsOf(out.text);
    std::optional<std::vector<std::uint8_t>> back = EncodeWhole(out.text, out.encoding);
    // Encoding the text with the recorded form, mark and final zero must give back every input
    // byte; data after an inner 0, a broken sequence, an odd UTF-16 length or code-page bytes that
    // do not round-trip leave complete false.
    out.complete = back && std::equal(back->begin(), back->end(), bytes.begin(), bytes.end());
    return out;
}

CodeFileEncoding GameEncoding(std::uint32_t gameCodePage)
{
    // A UTF-8 game gets the mark and a final zero; any other game gets its code page with neither,
    // and both get line ends AsText.
    if (gameCodePage == 65001)
        return {CodeFileForm::Utf8Mark, 0, true, {}};
    return {CodeFileForm::CodePage, gameCodePage, false, {}};
}

std::u16string FitLineEnds(std::u16string_view text, const CodeFileLineEnds& lineEnds)
{
    std::u16string out;
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(lineEnds.lf && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
            out += text[i];
    // Returning before the final-break step keeps an emptied editor's text empty instead of adding
    // a break.
    if (out.empty())
        return out;
    const bool ends = out.back() == u'\n';
    // Worked: "#A.esp\r\nkill\r\ntcl" with lf and Present becomes "#A.esp\nkill\ntcl\n"; with
    // AsText the end is left as it is.
    if (lineEnds.finalBreak == FinalBreak::Present && !ends) {
        out += lineEnds.lf ? u"\n" : u"\r\n";
    } else if (lineEnds.finalBreak == FinalBreak::Absent && ends) {
        // Absent removes one break: the LF and a CR just before it.
        out.pop_back();
        if (!out.empty() && out.back() == u'\r')
            out.pop_back();
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> EncodeCodeFile(std::u16string_view text, const CodeFileEncoding& encoding,
                                                        int* badLine)
{
    // Reset first, so 0 afterwards means no line was named.
    if (badLine)
        *badLine = 0;
    std::optional<std::vector<std::uint8_t>> out = EncodeWhole(text, encoding);
    // The per-line search runs only when the whole text fails and the caller asked for a line.
    if (out || !badLine)
        return out;
    int number = 1;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(u'\n', start);
        // Lines split at LF; a CR left at a line's end is held by every form, so it does not
        // change which line fails.
        std::u16string_view line = text.substr(start, end == std::u16string_view::npos ? end : end - start);
        if (!EncodeWhole(line, {encoding.form, encoding.codePage, false, {}})) {
            *badLine = number;
            break;
        }
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
        ++number;
    }
    return std::nullopt;
}

std::u16string SetPlayerPrefixOfCode(std::u16string_view word, bool add)
{
    // The prefix matches in any case, but the command must equal a lower-case one exactly:
    // "Player.AddItem" comes back unchanged, while "PLAYER.additem" with add becomes
    // "player.additem".
    std::u16string_view rest = StartsWithNoCase(word, u"player.") ? word.substr(7) : word;
    for (std::u16string_view command : {u"additem", u"removeitem", u"equipitem", u"addspell", u"removespell",
                                        u"equipspell"})
        if (rest == command)
            return add ? u"player." + std::u16string(rest) : std::u16string(rest);
    return std::u16string(word);
}

std::optional<std::u16string> RebaseCodeText(std::u16string_view text, const PluginIndexLookup& indexOf,
                                             const RebaseOptions& options)
{
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    std::optional<std::u16string> index;  // nothing: no header yet, or an empty name
    // Lines end at LF, each keeping its own CR LF, LF or nothing.
    for (const auto& [line, end] : SplitLinesKeepingEnds(text)) {
        // A header needs '#' in the very first column; the line is not trimmed here.
        if (!line.empty() && line[0] == u'#') {
            // E.g. "#  DAWNGUARD.ESM  " looks up "dawnguard.esm".
            std::u16string name = Lower(Trim(line.substr(1)));
            if (name.empty()) {
                // A header with an empty name leaves no index, so a FormID below it fails the
                // whole text.
                index.reset();
            } else {
                std::optional<std::u16string> found = indexOf(name);
                // An unlisted plug-in gives "--", which IsFormIdText accepts, so such a code can
                // take a real index in a later rebase.
                index = found ? *found : u"--";
            }
            out += line;
            out += end;
            continue;
        }
        // A line the rebase does not change stays as it was, blank lines included.
        std::vector<std::u16string> words = SplitWords(line);
        bool changed = false;
        // Only a line whose second word has 8 characters is looked at; the player edit also needs
        // this, even when the word is no FormID.
        if (words.size() >= 2 && words[1].size() == 8) {
            if (IsFormIdText(words[1])) {
                // One FormID before any header, or under an empty one, fails the whole text
                // instead of being skipped.
                if (!index)
                    return std::nullopt;
                std::u16string rebased = RebasedFormId(words[1], *index, options.lightGame);
                // A FormID that already has the right index leaves the line as it was, trailing
                // blanks included.
                changed = rebased != words[1];
                words[1] = std::move(rebased);
            }
            if (options.setPlayer) {
                std::u16string word = SetPlayerPrefixOfCode(words[0], options.playerChecked);
                changed = changed || word != words[0];
                words[0] = std::move(word);
            }
        }
        // A changed line is rebuilt from its words, which loses one trailing blank ("1  " splits
        // to "1", "" and joins to "1 "); an unchanged line is copied as it was.
        if (changed)
            out += JoinWords(words);
        else
            out += line;
        out += end;
    }
    return out;
}

std::u16string EditPlayerPrefixes(std::u16string_view text, bool add)
{
    return WalkCodeLines(text, [add](std::vector<std::u16string>& words) {
        std::u16string& w = words[0];
        // A first word shorter than "player." is left alone, so "kill" gets no prefix.
        if (w.size() < 7)
            return;
        // The prefix is matched and removed in any case; it is added in lower case.
        const bool has = StartsWithNoCase(w, u"player.");
        if (add && !has)
            w.insert(0, u"player.");
        else if (!add && has)
            w.erase(0, 7);
    });
}

std::u16string SwapAddRemove(std::u16string_view text, bool toAdd)
{
    // Only the item, spell, shout, perk and music commands: RemoveAllItems and the like stay.
    static constexpr std::u16string_view kObjects[] = {u"item", u"spell", u"shout", u"perk", u"music"};
    return WalkCodeLines(text, [toAdd](std::vector<std::u16string>& words) {
        std::u16string& w = words[0];
        const bool player = StartsWithNoCase(w, u"player.");
        // The prefix, if any, is set aside so the add/remove test sees the command itself.
        std::u16string_view rest = std::u16string_view(w).substr(player ? 7 : 0);
        const std::u16string_view from = toAdd ? u"remove" : u"add";
        const std::u16string_view to = toAdd ? u"add" : u"remove";
        if (!StartsWithNoCase(rest, from))
            return;
        // What follows "add" or "remove" must be exactly one of the objects, ignoring case:
        // "AddItemToList" leaves "itemtolist" and is skipped.
        std::u16string object = Lower(rest.substr(from.size()));
        if (std::find(std::begin(kObjects), std::end(kObjects), object) == std::end(kObjects))
            return;
        // The verb is written in lower case and the object keeps its own case: "AddSpell" becomes
        // "removeSpell"; a prefix comes back as lower-case "player.".
        w = (player ? u"player." : u"") + std::u16string(to) + std::u16string(rest.substr(from.size()));
    });
}

std::u16string SetCodeAmounts(std::u16string_view text, std::int64_t number)
{
    // std::to_string gives a '-' for negatives; its ASCII digits are widened unit by unit.
    std::string digits = std::to_string(number);
    std::u16string amount(digits.begin(), digits.end());
    return WalkCodeLines(text, [&amount](std::vector<std::u16string>& words) {
        // Two blanks leave an empty third word, which counts as an integer: "additem 0A001234  1"
        // becomes "additem 0A001234 5 1".
        if (words.size() >= 3 && IsFormIdText(words[1]) && IsIntegerText(words[2]))
            words[2] = amount;
    });
}

std::vector<std::string> SplitSettingList(std::string_view value)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos)
            comma = value.size();
        // Empty items, from ",," or a final comma, are skipped.
        if (comma > start)
            items.emplace_back(value.substr(start, comma - start));
        // After the last item start passes the end, which ends the loop.
        start = comma + 1;
    }
    return items;
}

bool SettingListHas(std::string_view value, std::string_view item)
{
    for (const std::string& existing : SplitSettingList(value))
        if (SameNoCase(existing, item))
            return true;
    return false;
}

std::string AppendSettingListItem(std::string_view value, std::string_view item)
{
    std::string out(value);
    // An empty item, or one already listed in any ASCII case, leaves the value unchanged.
    if (item.empty() || SettingListHas(value, item))
        return out;
    // A value without a final comma gets one first: "x.txt" plus "Data\y.txt" gives
    // "x.txt,Data\y.txt,".
    if (!out.empty() && out.back() != ',')
        out += ',';
    return out + std::string(item) + ",";
}

std::string RemoveSettingListItem(std::string_view value, std::string_view item)
{
    std::string out;
    // Every match is removed; each kept item is written with its own comma, so empty items
    // disappear and an emptied list is "".
    for (const std::string& existing : SplitSettingList(value))
        if (!SameNoCase(existing, item))
            out += existing + ",";
    return out;
}
