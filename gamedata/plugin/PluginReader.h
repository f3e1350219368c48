// The plug-in reader: holds one plug-in file in memory, parses its header, walks its groups
// and records into caches, and loads the localized STRINGS tables of plug-ins and games.
#pragma once

#include "PluginCache.h"
#include "PluginHeader.h"
#include "PluginHost.h"
#include "PluginRecord.h"
#include "RecordSignatures.h"
#include "StringsTable.h"
#include "core/text/LogColours.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ArmorAddonInfo {
    std::uint32_t formId = 0;
    std::string editorId;
    std::string mod2;
    std::string mod3;
    std::string mod4;
    std::string mod5;
    friend bool operator==(const ArmorAddonInfo&, const ArmorAddonInfo&) = default;
};

// The status colour of the scan's cell counter.
inline constexpr std::uint32_t kStatusCell = 0xE03058;

// What Open, FindRecords and the range walks give when called while a walk of the same
// reader runs (from a window message the walk let run): nothing is read or changed.
inline constexpr std::int32_t kPluginReaderBusy = -1;

// Positions handed in and out are 1-based positions in the file bytes.
class PluginReader {
public:
    // Without a host of its own the reader uses DefaultPluginReaderHost() at each call.
    explicit PluginReader(PluginReaderHost* host = nullptr);
    PluginReader(const PluginReader&) = default;
    PluginReader& operator=(const PluginReader&) = default;

    void SetHost(PluginReaderHost* host);
    [[nodiscard]] PluginReaderHost& Host() const { return host_ ? *host_ : DefaultPluginReaderHost(); }

    // Removes every "*" from path (the caller's text too) and reads the file. The file's
    // size when it is a plug-in whose header record is whole; 0 otherwise (missing, empty,
    // unreadable, not a plug-in, header cut short), and then nothing is open and the header
    // is empty. An unchanged file (same path, size and write time) is not read again and
    // gives the same answer as before. kPluginReaderBusy during a walk.
    std::int64_t Open(std::string& path);
    // False (and nothing dropped) during a walk.
    bool Reset();
    // True while FindRecords or a range walk runs: the walks let window messages run.
    [[nodiscard]] bool Walking() const { return walking_.on; }
    [[nodiscard]] std::string GetPath() const { return path_; }
    [[nodiscard]] std::vector<std::uint8_t> GetBytes() const;
    [[nodiscard]] std::span<const std::uint8_t> Bytes() const;
    // Copies the header into out; true when a file is open.
    bool GetHeader(PluginHeader& out) const;
    [[nodiscard]] const PluginHeader& Header() const { return header_; }
    [[nodiscard]] std::int32_t ScanState() const { return scanState_; }
    void ReplaceBytes(std::int64_t position, std::int64_t length, std::span<const std::uint8_t> bytes);
    [[nodiscard]] std::vector<std::uint8_t> GetBytesRange(std::int64_t position, std::int64_t length) const;
    [[nodiscard]] std::int64_t FileLength() const { return std::int64_t(Bytes().size()); }
    [[nodiscard]] bool ShortRecordHeaders() const { return shortHeaders_; }
    [[nodiscard]] bool IsHeaderRecord() const { return isHeaderRecord_; }

    // Type list: "|"-separated record types or "*". Types-only lists the group labels into
    // outTypes; otherwise, with scan set, reads the wanted groups into cache. Returns the
    // number of records left in the record list.
    std::int32_t FindRecords(const std::string& typeList, std::vector<std::string>& outTypes, bool typesOnly,
                             PluginCache& cache, bool scan);
    // The scan's form: reads the wanted groups into cache.
    std::int32_t FindRecords(const std::string& typeList, std::vector<std::string>& outTypes, PluginCache& cache)
    {
        return FindRecords(typeList, outTypes, false, cache, true);
    }
    // Reads the records of a byte range (nested groups included) into the record list.
    std::int32_t ReadGroupRecords(std::int64_t start, std::int64_t length, std::uint32_t label);
    // The placed-NPC ("ACHR") records of a "CELL" group.
    std::int32_t ReadCellChildren(std::int64_t start, std::int64_t length, std::uint32_t label);

    [[nodiscard]] std::int32_t RecordCount() const { return std::int32_t(records_.size()); }
    [[nodiscard]] PluginRecord GetRecord(std::int32_t index) const { return records_[std::size_t(index - 1)]; }
    std::int32_t CollectRecordsOfType(std::string_view type, bool collect, std::vector<PluginRecord>& out) const;
    std::int32_t GetRecordByFormId(std::uint32_t formId, PluginRecord& out) const;
    bool ReadArmorAddon(std::uint32_t formId, ArmorAddonInfo& out) const;

    void AddTypeLetter(std::string_view type, std::string_view letter);
    // Fields 14 and 15 of header from the labels of its groups: the letters of the types
    // that have one, and every label, each "|"-joined.
    void FillGroupTypes(PluginHeader& header, const std::vector<std::string>& types) const;
    [[nodiscard]] const std::vector<std::uint32_t>& ConfirmedSignatures() const { return confirmed_; }

    // STRINGS tables.
    // The text of the id in the current game's tables; nullptr when none holds it.
    [[nodiscard]] const std::vector<std::uint8_t>* FindGameString(std::uint32_t id, std::int32_t kind) const;
    // The same, the id's four bytes when none holds it.
    [[nodiscard]] std::vector<std::uint8_t> LookupGameString(std::uint32_t id, std::int32_t kind) const;
    [[nodiscard]] bool HasGameStrings(std::string_view gameId) const;
    [[nodiscard]] bool IsLocalized() const { return (header_.flags & kHeaderLocalized) != 0; }
    std::int32_t LoadPluginStrings(std::string_view gameId);
    std::int32_t LoadGameStrings(std::string_view gameId);
    [[nodiscard]] bool GameStringsLoaded(std::string_view gameId) const;
    std::vector<std::uint8_t> FindSkyrimStrings(const std::string& pluginPath, bool log, std::string& looseName,
                                                std::vector<std::uint8_t>& archiveBytes, std::string& entryPath);
    std::vector<std::uint8_t> FindFallout4Strings(const std::string& pluginPath, bool log, std::string& looseName,
                                                  std::vector<std::uint8_t>& archiveBytes, std::string& entryPath);
    std::int32_t ParseStrings(std::span<const std::uint8_t> bytes, StringTable& table, bool log,
                              std::string_view label, std::uint32_t colour);
    // The plug-in's loose table in the UI language's order of names.
    [[nodiscard]] const StringTable& PluginStringsFile() const { return pluginStringsFile_; }
    // Skyrim: the "_English" table, the loose file's entries before the archive's (a loose
    // file wins over an archived one, as in the game); Fallout 4: the archive's table.
    [[nodiscard]] const StringTable& PluginStringsArchive() const { return pluginStringsArchive_; }

private:
    struct Source;  // the bytes a range walk reads and the block its records share
    class WalkGuard;  // marks a walk and keeps the file's bytes alive for it

    // firstPiece: where the range's first record or group should start (0: not known); a
    // piece that should start there or right after a piece read, and cannot be read, is
    // logged as damaged.
    std::int32_t ReadRange(const Source& src, std::int64_t start, std::int64_t length, std::uint32_t label,
                           int depth, bool& closing, std::int64_t firstPiece);
    // One red line naming a piece the walk skipped or read only in part; true when closing.
    bool LogDamage(std::string_view kind, std::uint32_t signature, std::int64_t pos, std::string_view what);
    void ReadCellChildrenFrom(const Source& src, std::int64_t start, std::int64_t length, std::int32_t& count,
                              bool& closing);
    // The record whose header is at the 1-based position at goes to the record list when whole.
    bool ReadRecord(const Source& src, std::int64_t at, std::int64_t size, std::int64_t groupStart,
                    std::int32_t& count);
    // The number of subrecords of a record's data; none when one is cut short or refused.
    std::optional<std::uint32_t> CheckSubrecords(std::span<const std::uint8_t> data, std::int64_t dataPos);
    bool DecideUnknownSignature(std::uint32_t signature, std::uint64_t size, std::int64_t dataPos, std::int64_t k);
    bool Log(std::string_view text, std::uint32_t colour);
    bool Progress(std::int64_t start, std::int64_t q, std::int64_t length, std::uint32_t label, std::int32_t count,
                  std::uint32_t colour);
    void OpenCache(PluginCache& cache);
    void DropFile();
    std::vector<std::uint8_t> FindStrings(const std::string& pluginPath, bool log, std::span<const std::string_view> suffixes,
                                          ArchiveKind kind, std::span<const std::string_view> archiveSuffixes,
                                          std::string& looseName, std::vector<std::uint8_t>& archiveBytes,
                                          std::string& entryPath);

    PluginReaderHost* host_ = nullptr;  // null: the default host
    std::shared_ptr<ByteBuffer> file_;  // shared with records of wildcard walks
    struct WalkFlag {  // a copy of a reader is never walking, whatever the original does
        bool on = false;
        WalkFlag() = default;
        WalkFlag(const WalkFlag&) {}
        WalkFlag& operator=(const WalkFlag&) { return *this; }
    };
    WalkFlag walking_;
    std::string path_;
    bool isHeaderRecord_ = false;
    bool modified_ = false;
    PluginHeader header_;
    ChunkedVector<PluginRecord> records_;
    StringTable pluginStringsFile_;
    StringTable pluginStringsArchive_;
    StringTable skyrimStrings1_;
    StringTable skyrimStrings2_;
    bool skyrimLoaded_ = false;
    StringTable fallout4Strings1_;
    StringTable fallout4Strings2_;
    bool fallout4Loaded_ = false;
    std::int32_t scanState_ = 0;
    FileStamp stamp_;           // of the file at the last read
    std::int64_t openResult_ = 0;
    std::string lastTypeList_;
    std::vector<std::uint32_t> known_;
    std::vector<std::uint32_t> confirmed_;
    SignatureSet accepted_;  // known and confirmed
    SignatureSet declined_;  // answered No: records holding them are rejected without asking
    int questionsLeft_ = 0;  // per walk, so that a hostile file cannot flood the user
    std::vector<TypeLetter> typeLetters_;
    bool shortHeaders_ = false;
    std::string problemText_;
    const char* recordProblem_ = nullptr;  // why the last record read failed; null: it did not, or was refused
    bool logLineOpen_ = false;  // the log's last line waits for a group's count
};

extern PluginReader gPluginReader;

// The path without its "*" characters (plugins.txt marks active plug-ins with one).
[[nodiscard]] std::string RemoveAsterisks(std::string_view text);
// Upper-case hex through "%[0][width]I64X".
[[nodiscard]] std::string FormatHexText(std::uint64_t value, bool zeroPad, std::int32_t width);
