// The games' console language: which commands a record type takes, one console code for a
// record, and the code text of every listed record of the last scan grouped by owning file.
#pragma once

#include "orvane/browser/RecordRows.h"

#include "core/text/WideText.h"
#include "gamedata/plugin/PluginRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum ConsoleCommandBit : std::uint32_t {
    kCmdAdd = 0x1,
    kCmdEquip = 0x2,
    kCmdRemove = 0x4,
    kCmdPlaceatme = 0x8,
    kCmdSetAV = 0x10,
    kCmdSetAC = 0x20,
    kCmdModpcs = 0x40,
    kCmdModpca = 0x80,
    kCmdForceAV = 0x100,
    kCmdMoveTo = 0x200,
    kCmdSetEssential = 0x400,
    kCmdUnequip = 0x800,
    kCmdPrid = 0x10000000,
};

inline constexpr std::uint32_t DefaultTypeCommandMask = 0x100007FF;
inline constexpr std::uint32_t DefaultComposeCommandMask = 0x10000FFF;
inline constexpr std::size_t kWordSlots = 13;
// The command bit of each word slot, in slot order.
inline constexpr std::array<std::uint32_t, kWordSlots> kSlotBits = {
    kCmdAdd,    kCmdEquip,  kCmdRemove,  kCmdPlaceatme, kCmdSetAV,        kCmdSetAC,   kCmdModpcs,
    kCmdModpca, kCmdForceAV, kCmdMoveTo, kCmdSetEssential, kCmdUnequip, kCmdPrid,
};

struct ConsoleVocabularyEntry {
    std::string types;  // record types joined by ","
    std::array<std::string, kWordSlots> words;  // each the command and one blank, or empty
};

struct CodeParts {
    std::string word;      // command word, "player." in front when asked
    std::string argument;  // FormID text or actor-value argument
    std::string amount;    // empty, or a blank and the amount
};


struct CodeBuildOptions {
    std::string typeList;  // empty (every type) or types joined by "|"
    std::int64_t mask = 0;  // 0 or below: DefaultComposeCommandMask
    bool player = false;    // "player." before each command word
    bool names = false;     // the record's name as a comment
    bool exclude = false;   // leave out records the player cannot use (header flag 0x4)
    std::uint32_t nameCodePage = 0;
};

class ConsoleCodeBuilder {
public:
    // Fills the vocabulary with the games' twelve entries (once).
    void Construct();
    void Destroy();
    void AddVocabularyEntry(std::string_view types, const std::array<std::string, kWordSlots>& words);
    void SetScannedFiles(std::vector<std::string> paths) { scannedFiles_ = std::move(paths); }
    [[nodiscard]] const std::vector<std::string>& ScannedFiles() const { return scannedFiles_; }
    [[nodiscard]] const std::vector<ConsoleVocabularyEntry>& Vocabulary() const { return vocabulary_; }

    [[nodiscard]] std::uint32_t CommandMaskOfType(std::string_view type) const;
    std::int32_t TypesForCommands(std::int64_t mask, std::vector<std::string>& out) const;
    // False (outputs untouched) when the type takes none of the masked commands.
    bool ComposeCode(std::string_view type, std::string_view formIdText, std::string_view editorId,
                     std::int64_t mask, bool player, std::string& code, CodeParts* parts = nullptr) const;
    // Terminated text of every matching record of the scanned plug-ins. unlistedOwners (when
    // given) receives each file, once, whose codes carry "--" because the load order lacks it.
    [[nodiscard]] WideText BuildCodesForType(const CodeBuildOptions& options, const std::vector<LoadOrderPair>& pairs,
                                             std::vector<std::string>* unlistedOwners = nullptr) const;

    [[nodiscard]] static std::string LoadOrderIndexOf(const std::vector<LoadOrderPair>& pairs, std::string_view name);
    [[nodiscard]] static std::int32_t PositionInList(std::string_view word, std::string_view list, char separator);
    [[nodiscard]] static std::vector<std::uint8_t> RecordDisplayName(std::int32_t cacheIndex, const PluginRecord& record);

private:
    const ConsoleVocabularyEntry* EntryOfType(std::string_view type) const;
    // The word slot a code of the entry takes under the mask: the first the mask allows.
    static std::optional<std::size_t> ChosenSlot(const ConsoleVocabularyEntry& e, std::int64_t mask);
    // Whether that code's argument comes from the record's editor ID.
    bool CodeTakesEditorId(std::string_view type, std::int64_t mask) const;

    std::vector<ConsoleVocabularyEntry> vocabulary_;
    std::vector<std::string> scannedFiles_;
};

extern ConsoleCodeBuilder gConsoleCodeBuilder;

