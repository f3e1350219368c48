// Texts of the record actions and the code writer that need no window: menu labels and
// destination notes, the Prid extras, the owner of a FormID, the clipboard batch grouped
// by file, and the raising of an amount already in a code box.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// The label of a record-menu command in the UI language (English: empty).
[[nodiscard]] std::u16string CommandMenuLabel(std::uint32_t bit);
// The code and where it would go: page 2 the batch editor, page 3 the second code box
// (named by its page caption), any other page the clipboard.
[[nodiscard]] std::u16string CodeDestinationSuffix(std::u16string_view code, std::int32_t page,
                                                   std::u16string_view page3Caption);

// The console line that runs a code file ("bat weapons" for Weapons.txt), with the title as a comment.
[[nodiscard]] std::u16string BatCommandForFile(std::u16string_view fileName, std::u16string_view title);
// A code file's text as Prid's extra: line ends CR, the last line ended too (empty stays empty).
[[nodiscard]] std::u16string PridExtraText(std::u16string_view fileText);

class PluginCache;

// The file owning a FormID: the master its first two hex digits name, else the plug-in itself.
[[nodiscard]] std::string OwningFileOfFormId(std::string_view formIdHex, std::int32_t cacheIndex);
// The files a plug-in's FormIDs can belong to: its masters in order, then the plug-in itself
// (a top byte past the masters names it). Split once for a whole batch of the plug-in's rows.
[[nodiscard]] std::vector<std::string> FormIdOwnerFiles(const PluginCache& cache);
// The owner of a FormID among those files (never empty).
[[nodiscard]] inline const std::string& OwnerOfFormId(const std::vector<std::string>& owners, std::uint32_t formId)
{
    return owners[std::min<std::size_t>(formId >> 24, owners.size() - 1)];
}

// Digits already in a box plus a code's amount (" 1", " 10"); none when the amount is no
// number or the sum would not fit in 64 bits (then the box keeps its digits).
[[nodiscard]] std::optional<std::u16string> RaisedAmount(std::u16string_view digits, std::string_view amount);

// A code in UTF-16. Codes are ASCII but for editor IDs, which are in the system code page;
// the usual case skips the code page's conversion (a batch converts a hundred thousand).
[[nodiscard]] std::u16string CodeToWide(std::string_view code);
[[nodiscard]] inline bool IsPlainAsciiCode(std::string_view code)
{
    return std::all_of(code.begin(), code.end(), [](char c) { return c != 0 && static_cast<unsigned char>(c) < 0x80; });
}
// The same, appended to out (a std::u16string or std::vector<char16_t>).
template <class Units>
void AppendCodeWide(Units& out, std::string_view code)
{
    if (IsPlainAsciiCode(code)) {
        out.insert(out.end(), code.begin(), code.end());
    } else {
        std::u16string wide = CodeToWide(code);
        out.insert(out.end(), wide.begin(), wide.end());
    }
}

// Codes collected for the clipboard until a batch ends: groups in the order first met, each
// "#" + file + CR LF, the newest code right under its header.
class BatchCodeBuffer {
public:
    void Add(std::string_view file, std::string_view code, std::u16string_view name, bool appendName);
    [[nodiscard]] std::u16string Text() const;
    [[nodiscard]] bool Empty() const { return groups_.empty(); }
    void Clear() { groups_.clear(); }

    // The batch's text, built once; the buffer is emptied.
    [[nodiscard]] std::u16string TakeText();

private:
    struct Group {
        std::string file;
        std::u16string header;
        std::u16string lines;             // oldest first, one after the other
        std::vector<std::size_t> starts;  // where each line begins in lines
    };
    std::vector<Group> groups_;
    std::size_t last_ = 0;  // the group of the last code: a batch's codes mostly share one
};

// Which pieces of given lengths a growing text may hold, so that a code writer searches its
// editor for a code's key only when the key may be there: every piece of each length asked
// about is kept as a hash. A "no" is sure; a "yes" is checked by a real search (hashes may
// meet, and what an edit removes stays noted).
class TextPieceIndex {
public:
    void Clear() { lengths_.clear(); }
    [[nodiscard]] bool Indexes(std::size_t length) const;
    // Notes every piece of that length in the whole text.
    void AddLength(std::size_t length, std::u16string_view text);
    // How far before and after new text the pieces it makes reach.
    [[nodiscard]] std::size_t Reach() const;
    // Notes the pieces of every indexed length inside around: new text with up to Reach()
    // units of the old text on each side.
    void Add(std::u16string_view around);
    // False only when the text surely does not hold the piece (of an indexed length).
    [[nodiscard]] bool MayHold(std::u16string_view piece) const;

private:
    std::vector<std::pair<std::size_t, std::unordered_set<std::uint64_t>>> lengths_;
};
