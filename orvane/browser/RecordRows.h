// The rows of the record lists: one per listed record of a scanned plug-in's cache, with
// the texts the lists show and, in hidden cells, where the record lives. The lists are
// virtual and read these rows; nothing here touches a window, so the scan worker builds
// rows and the UI thread only stores and shows them.
#pragma once

#include "gamedata/plugin/PluginCache.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Column numbers of both record lists.
enum RecordColumn : std::int32_t {
    kColType = 0,
    kColFormId = 1,
    kColEditorId = 2,
    kColName = 3,
    kColEnglish = 4,
    kColInfo1 = 5,
    kColInfo2 = 6,
    kColFlags = 7,
    kColNum = 8,
    kColCache = 9,
    kRecordColumnCount = 10,
};

struct RecordRow {
    std::string type;
    std::string formId;  // load-order form
    std::string editorId;
    std::u16string name;
    std::u16string english;
    std::u16string info1;
    std::u16string info2;
    std::uint32_t flags = 0;
    std::int32_t num = 0;    // 1-based position in its group (CELL for placed actors)
    std::int32_t cache = 0;  // 1-based position of the cache in gPluginCaches
};

// A cell as the list shows it (Flags as 8 hex digits, Num and Cache in decimal).
[[nodiscard]] std::u16string RecordCellText(const RecordRow& row, std::int32_t column);
// Writes a cell back from its shown text (the list's edits and restores).
void SetRecordCellText(RecordRow& row, std::int32_t column, std::u16string_view text);

struct TypeCount {
    std::string type;
    std::int32_t count = 0;
    friend bool operator==(const TypeCount&, const TypeCount&) = default;
};
// Counts one record of a type; new types go to the end (the order first met).
void CountRecordType(std::vector<TypeCount>& counts, std::string_view type, std::int32_t add = 1);

// The load-order form of a FormID: the index text, then the last (8 - its length) of the
// FormID's 8 hex digits ("0A" + 6 digits; a light plug-in's "FE001" + 3 digits).
[[nodiscard]] std::string LoadOrderFormIdText(std::string_view indexText, std::uint32_t formId);
// The index text owning formId: the master its top byte names, else the plug-in's own.
[[nodiscard]] std::string OwnerIndexText(std::uint32_t formId, const std::vector<std::string>& masterIndexes,
                                         std::string_view ownIndex);

// One row of the load-order list as the scan reads it.
struct LoadOrderPair {
    std::string index;  // "0x" column
    std::string name;   // "MOD Name" column
};
// Per master: "00" for the game's own master, the index of the first load-order row of that
// name (case ignored), else "--".
[[nodiscard]] std::vector<std::string> MasterLoadOrderIndexes(const std::vector<std::string>& masters,
                                                              std::string_view gameId,
                                                              const std::vector<LoadOrderPair>& loadOrder);
// The master names of a header text (each followed by CR LF).
[[nodiscard]] std::vector<std::string> SplitMasterNames(std::string_view masters);

// Game code of a game id: Fallout4 5, Skyrim 4, FalloutNV 3, Fallout3 2, Oblivion 1, else 0.
[[nodiscard]] std::int32_t GameCodeOfId(std::string_view gameId);

struct RowFillInput {
    std::vector<std::string> filter;         // record types to list, compared exactly
    std::int32_t cacheIndex = 0;             // 1-based in gPluginCaches
    std::vector<std::string> masterIndexes;  // per master: "00", a hex pair or "--"
    std::string ownIndex;                    // the plug-in's own index text
    std::int32_t gameCode = 0;
    std::uint32_t nameCodePage = 0;
};

// Receives rows in list order; returning false stops the fill (shutdown or stop request).
using RecordRowSink = std::function<bool(RecordRow&&)>;

// The rows of one cache: its listed groups in cache order, and after a listed NPC_ group
// the placed actors of its CELL groups. Counts every row's type. False when the sink
// stopped it.
bool BuildCacheRows(const RowFillInput& in, std::vector<TypeCount>& counts, const RecordRowSink& sink);
// How many rows of the listed groups (placed actors not included): the progress maximum.
[[nodiscard]] std::int64_t CountListedRecords(const PluginCache& cache, const std::vector<std::string>& filter);
