// What Kestrin's views and exports compute from an archive without any window: the command
// line, entry names decoded once, list cells, the folder tree's items and the checked join
// of an entry name under a folder.
#pragma once

#include "core/text/WideText.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The arguments of a command line: a double quote toggles quoting and is dropped, blanks
// outside quotes separate, empty arguments ("" or doubled blanks) are dropped and a NUL ends
// the text. Each argument is terminated unless bare. Returns the number of arguments.
std::int32_t SplitCommandLine(const WideText& text, std::vector<WideText>& out, bool bare);

[[nodiscard]] bool IsValidUtf8(std::string_view bytes);
// An entry name as the archive stores it, as UTF-16: UTF-8 when the bytes are valid UTF-8,
// otherwise the system ANSI code page. Every view, export and lookup uses this one form.
[[nodiscard]] std::u16string DecodeEntryName(std::string_view stored);

// The parts of a name: "\" and "/" both end a part (which may be empty); the text after the
// last separator is a part only when it is not empty.
[[nodiscard]] std::vector<std::u16string_view> SplitEntryName(std::u16string_view name);

// ASCII letters folded and "/" taken for "\", as the archives and the game compare names.
[[nodiscard]] bool EntryNamesEqual(std::u16string_view a, std::u16string_view b);

// Two upper-case hex digits per byte, in stored order.
[[nodiscard]] std::u16string HeadBytesToHex(std::span<const std::uint8_t> bytes);

enum Ba2ListColumn { kColumnPath = 0, kColumnHead, kColumnType, kColumnSize, kColumnIndex, kColumnCount };

// The text of list cell (column) of entry index (1-based) from its record head; column 0
// (the name) is the caller's. Nothing for "Type" and "Size" outside DX10 archives, for a head
// too short for the cell and for an unknown column.
[[nodiscard]] std::optional<std::u16string> EntryCellText(std::span<const std::uint8_t> head, bool dx10,
                                                          std::int32_t index, int column);

// One item of the folder tree, in insertion order: a parent always comes before its children,
// and under each parent the folders (in order of first appearance, spelled as first met,
// case merged) come before the files (in entry order).
struct EntryTreeNode {
    std::int32_t parent = -1;  // index into the node list; -1 at the top level
    std::u16string text;
    std::int32_t entry = 0;    // 0 for a folder, else the 1-based entry index
};
[[nodiscard]] std::vector<EntryTreeNode> BuildEntryTreeModel(std::span<const std::u16string> names);

// The same tree one folder at a time, so that a view inserts only what is opened: the top
// level first, a folder's items when asked for. Items and order are BuildEntryTreeModel's.
struct EntryTreeItem {
    std::u16string text;
    std::int32_t entry = 0;    // 0 for a folder, else the 1-based entry index
    std::int32_t folder = -1;  // a folder's number for Items
};
class EntryTreeLevels {
public:
    static constexpr std::int32_t kTopLevel = 0;
    // storedName(k) gives entry k's name as the archive stores it, for k in 1..count; the
    // names must stay while this lives.
    EntryTreeLevels(std::int32_t count, std::function<std::string_view(std::int32_t)> storedName);
    // The items right under a folder (kTopLevel for the top): its folders, then its files.
    [[nodiscard]] std::vector<EntryTreeItem> Items(std::int32_t folder);

private:
    struct Folder {
        std::size_t prefix = 0;  // bytes of the folder's own path and separator in its names
        std::vector<std::int32_t> entries;
    };
    // The name as UTF-8, the form in which it is split (separators are single bytes there).
    std::string_view Utf8Name(std::int32_t k) const;

    std::int32_t count_ = 0;
    std::function<std::string_view(std::int32_t)> storedName_;
    std::unordered_map<std::int32_t, std::string> converted_;  // names that are not UTF-8 as stored
    std::vector<Folder> folders_;  // folder n at n - 1
};
