/*
 * Lower-cases, compares, hashes and splits archive paths. Lowering changes only A to Z. Each byte
 * of 0x80 or more passes through together with the byte after it, one output byte per input byte,
 * so a lowered text keeps its length. The hash lowers ASCII text in place eight bytes at a time
 * and builds a lowered copy only otherwise; both paths hash the same lowered bytes. The path
 * helpers return views into their argument and split only on "\".
 */
#include "ArchiveText.h"

#include "core/text/CodePage.h"

#include <cstring>

namespace {

// Calls emit(byte) for each byte of the lower-cased text.
template <typename Emit>
void ForEachLowered(std::string_view text, Emit emit)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            emit(c);
            // The byte after a lead byte is emitted unchanged, even when it falls in A to Z.
            if (++i < text.size())
                emit(static_cast<unsigned char>(text[i]));
        } else {
            emit(c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c);
        }
    }
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // Rejects a stray continuation byte or a sequence cut off by the end of the text. A lead
        // of 0xE3 needs two more bytes, so with only one left the test 1 <= 2 fails it.
        if (extra < 0 || text.size() - i <= std::size_t(extra))
            return false;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Overlong forms and surrogates are not UTF-8 either.
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // Example: the bytes C0 80 decode to 0, below the 0x80 a two-byte form needs, so they are
        // refused.
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += std::size_t(extra) + 1;
    }
    return true;
}

} // namespace

WideText ArchiveNameToWide(std::string_view name)
{
    // Valid UTF-8 is decoded as UTF-8; anything else goes through code page 0, the system one, so
    // every byte still maps.
    return CodePageToWide(name, IsValidUtf8(name) ? 65001 : 0);
}

bool LowerArchiveTextEquals(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    std::size_t at = 0;
    bool same = true;
    // ForEachLowered emits exactly one byte per byte of text, and the sizes already match, so at
    // never passes the end of lower.
    ForEachLowered(text, [&](unsigned char c) { same = same && static_cast<unsigned char>(lower[at++]) == c; });
    return same;
}

namespace {

std::uint64_t Word(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// A..Z lowered in eight ASCII bytes at once (no byte has its top bit set, so no sum
// below carries into the next byte).
std::uint64_t LowerAsciiWord(std::uint64_t w)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t atLeastA = w + (0x80 - 'A') * kOnes;
    const std::uint64_t pastZ = w + (0x80 - 'Z' - 1) * kOnes;
    // For an ASCII byte b, b + 0x3F has its top bit set exactly when b >= 'A', and b + 0x25
    // exactly when b > 'Z'. The bit left by the mask is shifted down to 0x20 and ORed in. For 'M'
    // (0x4D), 0x8C has the bit and 0x72 does not, so 0x4D | 0x20 gives 'm'.
    return w | (((atLeastA & ~pastZ) & (0x80 * kOnes)) >> 2);
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t w)
{
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// Hashes bytes already lowered, eight at a time.
std::uint64_t HashLowered(std::string_view text, bool lowerAscii)
{
    // The length is folded in first. "a" and "a" followed by a zero byte have equal zero-padded
    // tail words, but they still hash apart.
    std::uint64_t h = 0xCBF29CE484222325ull ^ text.size();
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8)
        h = Mix(h, lowerAscii ? LowerAsciiWord(Word(text.data() + i)) : Word(text.data() + i));
    if (i < text.size()) {
        char tail[8] = {};
        std::memcpy(tail, text.data() + i, text.size() - i);
        h = Mix(h, lowerAscii ? LowerAsciiWord(Word(tail)) : Word(tail));
    }
    return Mix(h, 0);
}

} // namespace

std::uint64_t LowerArchiveTextHash(std::string_view text)
{
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8)
        high |= Word(text.data() + i);
    for (; i < text.size(); ++i)
        high |= static_cast<unsigned char>(text[i]);
    // No byte has its top bit set, so the text is all ASCII and can be lowered word by word.
    if ((high & 0x8080808080808080ull) == 0)
        return HashLowered(text, true);
    return HashLowered(LowerArchiveText(text), false);
}

std::string LowerArchiveText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    ForEachLowered(text, [&](unsigned char c) { out += char(c); });
    return out;
}

std::vector<std::string_view> SplitArchivePath(std::string_view path, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == separator) {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < path.size())
        parts.push_back(path.substr(start));
    return parts;
}

std::string_view NameOfPath(std::string_view path)
{
    const auto slash = path.rfind('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FolderOfPath(std::string_view path)
{
    const auto slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

std::string_view StripFirstComponent(std::string_view path)
{
    // Only one leading "\" is dropped: \meshes\x.nif and meshes\x.nif both give x.nif, and a
    // single component comes back whole.
    if (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    const auto slash = path.find('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FirstComponent(std::string_view path)
{
    return path.substr(0, path.find('\\'));
}

std::string_view ExtensionOfName(std::string_view name)
{
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}
