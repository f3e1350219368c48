/*
 * Turns stored archive entry names and record heads into the texts a browser shows: command-line
 * arguments, decoded names, list cells and the folder tree, built either whole or one level at a
 * time. A name is decoded as UTF-8 when IsValidUtf8 accepts it, otherwise through the ANSI code
 * page, and it is split on both separators. BuildEntryTreeModel works on decoded UTF-16 names in
 * two passes, folders first. EntryTreeLevels works on UTF-8 bytes and keeps the folders it has
 * made, with the entries still to be placed under each, from one Items call to the next, so a
 * folder's number must come from an earlier Items result.
 */
#include "Ba2BrowserModel.h"

#include "core/text/CodePage.h"
#include "gamedata/archive/ExtractTarget.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

std::int32_t SplitCommandLine(const WideText& text, std::vector<WideText>& out, bool bare)
{
    out.clear();
    std::u16string current;
    bool quoted = false;
    // Emits the argument gathered so far, unless it is empty, so that "" and runs of blanks add
    // nothing.
    auto flush = [&] {
        if (!current.empty())
            out.emplace_back(current, bare);
        current.clear();
    };
    for (char16_t c : text.Units()) {
        if (c == 0)
            break;
        // The quote is never stored: "a\"b c\"" gives the single argument a b c.
        if (c == u'"')
            quoted = !quoted;
        else if (c == u' ' && !quoted)
            flush();
        else
            current.push_back(c);
    }
    // The last argument has no blank after it, so it is emitted here.
    flush();
    return std::int32_t(out.size());
}

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = std::uint8_t(bytes[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        // ASCII needs no continuation bytes. C0 and C1 are rejected as leads below, because they
        // could only start overlong two-byte forms.
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // Truncated sequence: for "\xE4\xB8", i=0 and extra=2, and 2 >= 2 rejects it.
        if (i + extra >= bytes.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto t = std::uint8_t(bytes[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            // Each continuation adds six bits. For F0 9F 98 80: 0 -> 0x1F -> 0x7D8 -> 0x1F600,
            // which is at least 0x10000 and so is accepted.
            cp = (cp << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        const char32_t least = extra == 2 ? 0x800 : extra == 3 ? 0x10000 : 0x80;
        // E0 80 80 decodes to 0, under 0x800, and is rejected. ED A0 80 decodes to 0xD800, a
        // surrogate, and is rejected too.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::u16string DecodeEntryName(std::string_view stored)
{
    // 65001 is the UTF-8 code page; 0 selects the system ANSI one.
    const std::uint32_t codePage = IsValidUtf8(stored) ? 65001 : 0;
    return CodePageToWideBare(stored, codePage).Str();
}

std::vector<std::u16string_view> SplitEntryName(std::u16string_view name)
{
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == u'\\' || name[i] == u'/') {
            parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    // A trailing separator adds no empty final part, so "a\\" splits into just "a".
    if (start < name.size())
        parts.push_back(name.substr(start));
    return parts;
}

namespace {

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

std::u16string FoldedText(std::u16string_view s)
{
    std::u16string out(s);
    for (auto& c : out)
        c = FoldAscii(c);
    return out;
}

} // namespace

bool EntryNamesEqual(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    // Lengths match unit for unit here, because folding changes neither length nor anything
    // outside A to Z and "/".
    const auto fold = [](char16_t c) { return c == u'/' ? u'\\' : FoldAscii(c); };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

std::u16string HeadBytesToHex(std::span<const std::uint8_t> bytes)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

namespace {

std::u16string DecimalText(std::uint64_t v)
{
    std::u16string out;
    // Digits are prepended, and do-while makes 0 give "0" rather than an empty string.
    do {
        out.insert(out.begin(), char16_t(u'0' + v % 10));
        v /= 10;
    } while (v != 0);
    return out;
}

// Little-endian: bytes 0x00 0x08 read as 0x0800 = 2048.
std::uint32_t U16At(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (std::uint32_t(b[at + 1]) << 8); }

} // namespace

std::optional<std::u16string> EntryCellText(std::span<const std::uint8_t> head, bool dx10, std::int32_t index,
                                            int column)
{
    // DX10 record heads: height at 16, width at 18, DXGI format at 21.
    constexpr std::size_t kHeight = 16, kWidth = 18, kFormat = 21;
    switch (column) {
    case kColumnHead:
        // At most the first four bytes, so a shorter head gives fewer digits instead of failing.
        return HeadBytesToHex(head.first(std::min<std::size_t>(4, head.size())));
    case kColumnType:
        if (!dx10 || head.size() <= kFormat)
            return std::nullopt;
        return DecimalText(head[kFormat]);
    case kColumnSize:
        if (!dx10 || head.size() < kWidth + 2)
            return std::nullopt;
        // Height comes first: height 2048 and width 1024 give "2048*1024".
        return DecimalText(U16At(head, kHeight)) + u"*" + DecimalText(U16At(head, kWidth));
    case kColumnIndex:
        return DecimalText(std::uint64_t(index));
    default:
        return std::nullopt;
    }
}

std::vector<EntryTreeNode> BuildEntryTreeModel(std::span<const std::u16string> names)
{
    std::vector<EntryTreeNode> nodes;
    // (parent, folded part) -> folder node; the top level is parent -1.
    std::unordered_map<std::u16string, std::int32_t> folders;
    auto key = [](std::int32_t parent, std::u16string_view part) {
        std::u16string k = FoldedText(part);
        k.push_back(u'\0');
        // The folded part, a NUL, then the parent's four bytes as two UTF-16 units. The same part
        // under different parents makes different keys, and "a" and "A" make the same key.
        k.append(reinterpret_cast<const char16_t*>(&parent), sizeof(parent) / sizeof(char16_t));
        return k;
    };
    auto folderNode = [&](std::int32_t parent, std::u16string_view part) {
        // The first spelling met becomes the node text. Later case variants find the existing
        // node.
        auto [it, added] = folders.try_emplace(key(parent, part), std::int32_t(nodes.size()));
        if (added)
            nodes.push_back({parent, std::u16string(part), 0});
        return it->second;
    };
    std::vector<std::vector<std::u16string_view>> split;
    split.reserve(names.size());
    // Every folder first, so that under each parent the folders precede the files.
    for (const auto& name : names) {
        split.push_back(SplitEntryName(name));
        const auto& parts = split.back();
        std::int32_t parent = -1;
        for (std::size_t k = 0; k + 1 < parts.size(); ++k)
            parent = folderNode(parent, parts[k]);
    }
    for (std::size_t i = 0; i < split.size(); ++i) {
        const auto& parts = split[i];
        // Only an empty name splits into no parts. It gets no node, but its index still counts
        // toward later entry numbers.
        if (parts.empty())
            continue;
        std::int32_t parent = -1;
        for (std::size_t k = 0; k + 1 < parts.size(); ++k)
            parent = folders.find(key(parent, parts[k]))->second;
        // A name ending in a separator keeps its last part as a file: "b\\c\\" gives folder b and
        // file c.
        nodes.push_back({parent, std::u16string(parts.back()), std::int32_t(i + 1)});
    }
    return nodes;
}

namespace {

bool IsAscii(std::string_view text)
{
    // Eight bytes at a step: this runs over every name when a tree is made.
    std::uint64_t high = 0;
    std::size_t i = 0;
    // ORs the bytes together in 8-byte words; any byte with its top bit set shows in the final
    // mask.
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        high |= word;
    }
    for (; i < text.size(); ++i)
        high |= static_cast<unsigned char>(text[i]);
    return (high & 0x8080808080808080ull) == 0;
}

bool FoldedEquals(std::string_view part, std::string_view folded)
{
    if (part.size() != folded.size())
        return false;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != folded[i])
            return false;
    }
    return true;
}

std::u16string TextOfUtf8(std::string_view part)
{
    // ASCII bytes widen one to one into UTF-16 with no conversion call.
    if (!IsAscii(part))
        return CodePageToWideBare(part, 65001).Str();
    return std::u16string(part.begin(), part.end());
}

void FoldInto(std::string_view part, std::string& out)
{
    out.assign(part);
    for (char& c : out)
        c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

} // namespace

EntryTreeLevels::EntryTreeLevels(std::int32_t count, std::function<std::string_view(std::int32_t)> storedName)
    : count_(count), storedName_(std::move(storedName))
{
}

std::string_view EntryTreeLevels::Utf8Name(std::int32_t k) const
{
    // Most archives convert nothing, so the map lookup is skipped entirely when it is empty.
    if (!converted_.empty())
        if (const auto found = converted_.find(k); found != converted_.end())
            return found->second;
    return storedName_(k);
}

std::vector<EntryTreeItem> EntryTreeLevels::Items(std::int32_t folder)
{
    // Folder numbers run from 1 to folders_.size(), and 0 is kTopLevel, so only larger or negative
    // numbers give nothing.
    if (folder < 0 || std::size_t(folder) > folders_.size())
        return {};
    std::vector<EntryTreeItem> folderItems, fileItems;
    // Folded part -> the folder item it made. Names of one folder tend to come together or
    // to take turns among a few folders, so the folders made so far are tried first while
    // they are few.
    constexpr std::size_t kFewFolders = 16;
    std::unordered_map<std::string, std::size_t> made;
    std::vector<std::string> keys;
    // Each folder's part as last met: names mostly repeat a folder's spelling, and bytes
    // compared as they are cost less than folded ones.
    std::vector<std::string_view> spelled;
    std::string key;
    std::size_t last = 0;
    // A match by fold records this spelling, so the next name spelled the same way matches by
    // plain comparison.
    const auto sameFolder = [&](std::string_view part, std::size_t n) {
        if (part == spelled[n])
            return true;
        if (!FoldedEquals(part, keys[n]))
            return false;
        spelled[n] = part;
        return true;
    };
    const auto place = [&](std::int32_t k, std::string_view name, std::size_t prefix) {
        if (name.size() <= prefix)
            return;  // only an empty name at the top level
        const std::string_view rest = name.substr(prefix);
        std::size_t cut = 0;
        while (cut < rest.size() && rest[cut] != '\\' && rest[cut] != '/')
            ++cut;
        // Nothing after this part, or only one separator: the part is a file. "a\\" at the top
        // gives file "a". An empty part before a further separator becomes a folder with empty
        // text.
        if (cut == rest.size() || cut + 1 == rest.size()) {
            fileItems.push_back({TextOfUtf8(rest.substr(0, cut)), k, -1});
            return;
        }
        const std::string_view part = rest.substr(0, cut);
        if (keys.empty() || !sameFolder(part, last)) {
            std::size_t found = keys.size();
            // Up to 16 known folders are scanned in order. Beyond that, the folded key is looked
            // up in made, which is filled for every folder either way.
            if (keys.size() <= kFewFolders) {
                for (found = 0; found < keys.size() && !sameFolder(part, found); ++found) {
                }
            } else {
                FoldInto(part, key);
                if (const auto it = made.find(key); it != made.end())
                    found = it->second;
            }
            if (found == keys.size()) {
                FoldInto(part, key);
                keys.push_back(key);
                spelled.push_back(part);
                made.emplace(key, found);
                // The child's prefix skips this part and its separator: for "a\\b\\x.dds" at the
                // top, folder a gets prefix 2.
                folders_.push_back({prefix + cut + 1, {}});
                // keys, spelled and folderItems grow together, so a position in keys is also a
                // position in folderItems, and the new number is folders_.size().
                folderItems.push_back({TextOfUtf8(part), 0, std::int32_t(folders_.size())});
            }
            last = found;
        }
        // The entry waits under the folder until that folder is opened. Its remaining bytes are
        // not split before then.
        folders_[std::size_t(folderItems[last].folder - 1)].entries.push_back(k);
    };
    if (folder == kTopLevel) {
        // Every name passes here first: those that are not UTF-8 as stored are converted once,
        // for this level and the ones below.
        for (std::int32_t k = 1; k <= count_; ++k) {
            std::string_view name = storedName_(k);
            if (!IsAscii(name) && !IsValidUtf8(name))
                name = converted_.try_emplace(k, WideToUtf8(WideText(DecodeEntryName(name)))).first->second;
            place(k, name, 0);
        }
    } else {
        // Taken out first: placing entries adds folders, which may move this one.
        const std::vector<std::int32_t> entries = std::move(folders_[std::size_t(folder - 1)].entries);
        // The prefix is read again after the move; the entries vector has gone, but the slot
        // itself still holds the prefix.
        const std::size_t prefix = folders_[std::size_t(folder - 1)].prefix;
        for (std::int32_t k : entries)
            place(k, Utf8Name(k), prefix);
    }
    // Folders come first and files after, each group in the order it was met.
    folderItems.insert(folderItems.end(), std::make_move_iterator(fileItems.begin()),
                       std::make_move_iterator(fileItems.end()));
    return folderItems;
}
