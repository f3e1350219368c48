// Texts and small rules of the plug-in scan that need no window: the code page a remark
// names, which archives belong to a plug-in, the summary line and the tab texts.
#pragma once

#include "orvane/browser/RecordRows.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The number after "cp" in the first "|"-piece of a remark starting with "cp" (any case); 0 when none.
[[nodiscard]] std::uint32_t RemarkCodePage(std::string_view remark);

// 0 for a .bsa, 1 for a .ba2 whose name starts with the plug-in's name without its
// extension (case ignored: Foo.esp owns Foo.bsa, "Foo - Textures.bsa" and FooBar.ba2); -1 otherwise.
[[nodiscard]] std::int32_t PluginArchiveKind(std::string_view archiveName, std::string_view pluginName);
// True when the game's "|"-joined archive list names the archive with a leading "-".
[[nodiscard]] bool IsArchiveMarkedSkipped(std::string_view archiveList, std::string_view archiveName);

struct ScanFigures {
    std::uint32_t cpuMhz = 0;
    std::u16string freeMemory;  // already formatted as a byte size
    std::int32_t plugins = 0;  // checked rows
    std::int32_t archives = 0;
    std::u16string measured;    // plug-in and archive bytes, formatted as a byte size
    std::uint64_t elapsedMs = 0;
    std::int32_t failed = 0;  // checked rows whose file could not be read
};
[[nodiscard]] std::u16string ScanSummaryText(const ScanFigures& f);
// The summary, then shorter forms of it for a narrow status area: without the processor, the
// free memory, the bytes read, and at last the plug-in counts alone.
[[nodiscard]] std::vector<std::u16string> ScanSummaryChoices(const ScanFigures& f);
// A value rounded to the given decimals, trailing zeros dropped (3.40 -> "3.4", 3.00 -> "3").
[[nodiscard]] std::string RoundedText(double value, std::int32_t decimals);

// Caption of a record-type tab ("Books(17)") and its hint ("BOOK(17)").
[[nodiscard]] std::u16string TypeTabCaption(const TypeCount& entry);
[[nodiscard]] std::u16string TypeTabHint(const TypeCount& entry);
// Hint of the "ALL" tab: "ALL" in colour 33023 and bold, then the row count in brackets.
[[nodiscard]] std::u16string AllTabHint(std::int64_t rows);

// "|"-pieces of a type filter (an empty text gives none).
[[nodiscard]] std::vector<std::string> SplitTypeFilter(std::string_view filter);
