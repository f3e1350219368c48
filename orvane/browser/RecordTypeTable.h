// The game vocabulary the record browser shows: record types with their filter-window
// group and names, the code editor's insert commands, and the body-slot names of armour.
// Built once when the main window is created and never changed afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RecordTypeRow {
    std::int32_t category = 0;  // 0..6, the filter window's group
    std::string signature;
    std::u16string chinese;
    std::u16string english;
};

struct InsertCommandRow {
    std::string command;
    std::u16string simplified;
    std::u16string traditional;
};

struct BodySlotRow {
    std::uint32_t mask = 0;
    std::int32_t slot = 0;  // 0 where the family has no numbering
    std::u16string english;
    std::u16string simplified;
    std::u16string traditional;
};

struct BodySlotFamily {
    std::string name;  // "T5", "F3N", "T4"
    std::vector<BodySlotRow> rows;
};

extern std::vector<RecordTypeRow> RecordTypeTable;
extern std::vector<RecordTypeRow> FilterRecordTypes;
extern std::vector<InsertCommandRow> InsertCommandTable;
extern std::vector<BodySlotFamily> BodySlotTable;

// Each appends its rows once; a second call changes nothing.
void BuildRecordTypeTable();
void BuildInsertCommandTable();
void BuildBodySlotTables();

// Kind 0: the command; 1: the menu caption (command, TABs, description of the UI language);
// 2: the comment form (command, "   ;", description). Empty outside 1..16.
[[nodiscard]] std::u16string InsertCommandText(std::int32_t n, std::int32_t kind);
// The caption of the code editor's "Insert command" menu in the UI language.
[[nodiscard]] std::u16string InsertCommandMenuCaption();

// Language 1: Chinese, 2: English, else the UI language. Unknown types give the signature.
[[nodiscard]] std::u16string RecordTypeDisplayName(std::string_view signature, std::int32_t language = 0);

// Slot names of the biped flags by game code (Oblivion 1 .. Fallout 4 5), "|"-joined.
[[nodiscard]] std::u16string BipedSlotsText(std::uint32_t flags, std::int32_t gameCode);

// Length of a table text in a double-byte code page (936, 950): ASCII 1 byte, others 2.
[[nodiscard]] std::int32_t DoubleByteLength(std::u16string_view text);
