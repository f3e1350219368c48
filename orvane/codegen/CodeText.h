// Texts of the record actions and the code writer that need no window: menu labels and
// destination notes, the Prid extras, the owner of a FormID, the clipboard batch grouped
// by file, and the raising of an amount already in a code box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// The file owning a FormID: the master its first two hex digits name, else the plug-in itself.
[[nodiscard]] std::string OwningFileOfFormId(std::string_view formIdHex, std::int32_t cacheIndex);

// Digits already in a box plus a code's amount (" 1", " 10"); none when the amount is no
// number or the sum would not fit in 64 bits (then the box keeps its digits).
[[nodiscard]] std::optional<std::u16string> RaisedAmount(std::u16string_view digits, std::string_view amount);

// A code in UTF-16. Codes are ASCII but for editor IDs, which are in the system code page;
// the usual case skips the code page's conversion (a batch converts a hundred thousand).
[[nodiscard]] std::u16string CodeToWide(std::string_view code);

// Codes collected for the clipboard until a batch ends: groups in the order first met, each
// "#" + file + CR LF, the newest code right under its header.
class BatchCodeBuffer {
public:
    void Add(std::string_view file, std::string_view code, std::u16string_view name, bool appendName);
    [[nodiscard]] std::u16string Text() const;
    [[nodiscard]] bool Empty() const { return groups_.empty(); }
    void Clear() { groups_.clear(); }

private:
    struct Group {
        std::string file;
        std::u16string header;
        std::vector<std::u16string> lines;  // oldest first
    };
    std::vector<Group> groups_;
};
