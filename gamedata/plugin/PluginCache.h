// Everything read from one plug-in, kept for the whole run while the file stays unchanged,
// and the lookup of records by FormID across the caches of a plug-in and its masters.
#pragma once

#include "PluginHeader.h"
#include "PluginHost.h"
#include "PluginRecord.h"
#include "StringsTable.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class PluginReader;

// The records of one group of a plug-in. Indexes are 1-based and must lie within the count.
class RecordGroup {
public:
    [[nodiscard]] std::string GetName() const { return name_; }
    [[nodiscard]] const std::string& Name() const { return name_; }
    [[nodiscard]] std::int64_t GetOffset() const { return offset_; }
    void SetName(std::string_view name) { name_ = name; }
    void SetOffset(std::int64_t offset) { offset_ = offset; }
    void ClearRecords() { records_.clear(); }
    void AddRecord(const PluginRecord& record) { records_.push_back(record); }
    [[nodiscard]] PluginRecord GetRecord(std::int32_t i) const { return At(i); }
    [[nodiscard]] const PluginRecord& At(std::int32_t i) const { return records_[std::size_t(i - 1)]; }
    std::int32_t GetRecords(std::vector<PluginRecord>& out) const;
    void SetRecords(const std::vector<PluginRecord>& records);
    void SetRecords(ChunkedVector<PluginRecord> records) { records_ = std::move(records); }
    [[nodiscard]] std::int32_t RecordCount() const { return std::int32_t(records_.size()); }
    [[nodiscard]] std::uint32_t RecordFormId(std::int32_t i) const { return At(i).GetFormId(); }
    [[nodiscard]] std::uint32_t RecordFlags(std::int32_t i) const { return At(i).Flags(); }
    [[nodiscard]] std::string RecordType(std::int32_t i) const { return At(i).GetType(); }
    [[nodiscard]] std::int32_t FindRecordSubrecord(std::int32_t i, std::string_view signature) const;
    [[nodiscard]] std::vector<std::uint8_t> RecordSubrecordData(std::int32_t i, std::int32_t entry) const;
    [[nodiscard]] std::int32_t RecordActorBaseFlags(std::int32_t i) const { return At(i).ActorBaseFlags(); }

private:
    std::string name_;
    std::int64_t offset_ = 0;  // 1-based position of the group's label in the plug-in's bytes
    ChunkedVector<PluginRecord> records_;  // a group of a million records grows without moving them
};

class PluginCache {
public:
    void Clear();  // groups gone, path empty, size 0; time, header, tables and types stay
    [[nodiscard]] bool IsLoaded() const { return loaded_; }
    // Takes the file's stamp now, a copy of the header and its record types.
    void Open(std::string_view path, const PluginHeader& header, const FileStamp& now);
    void SetStringTables(StringTable table1, StringTable table2);
    [[nodiscard]] std::string GetPath() const { return path_; }
    [[nodiscard]] PluginHeader GetHeader() const { return header_; }
    [[nodiscard]] const PluginHeader& Header() const { return header_; }
    // The file's stamp now (missing: exists false, size -1) against the stored one.
    [[nodiscard]] bool ChangedOnDisk(const FileStamp& now) const;
    // The same, with the file's stamp from the default reader host.
    [[nodiscard]] bool ChangedOnDisk() const;
    [[nodiscard]] std::int64_t GetFileSize() const { return stamp_.size; }
    std::int32_t AddGroup(std::string_view type, std::int64_t offset, const std::vector<PluginRecord>& records);
    std::int32_t AddGroup(std::string_view type, std::int64_t offset, ChunkedVector<PluginRecord> records);
    std::int32_t GetGroupByName(std::string_view type, RecordGroup& out) const;
    [[nodiscard]] std::int32_t GroupIndexByOffset(std::int64_t offset) const;
    [[nodiscard]] std::int32_t GroupIndexByName(std::string_view type) const;
    [[nodiscard]] std::int32_t TypeIndex(std::string_view type) const;
    [[nodiscard]] bool NeedsScan(const std::vector<std::string>& types) const;
    // False (out unchanged) when there is no such group or j is outside it.
    bool GetGroupRecord(std::string_view type, std::int32_t j, PluginRecord& out) const;
    [[nodiscard]] std::int32_t GroupRecordCountByName(std::string_view type) const;
    [[nodiscard]] std::int32_t GroupCount() const { return std::int32_t(groups_.size()); }
    [[nodiscard]] const RecordGroup& Group(std::int32_t i) const { return groups_[std::size_t(i - 1)]; }
    [[nodiscard]] std::string GroupName(std::int32_t i) const { return Group(i).GetName(); }
    [[nodiscard]] std::int32_t GroupRecordCount(std::int32_t i) const { return Group(i).RecordCount(); }
    [[nodiscard]] std::uint32_t GroupRecordFormId(std::int32_t i, std::int32_t j) const { return Group(i).RecordFormId(j); }
    [[nodiscard]] std::uint32_t GroupRecordFlags(std::int32_t i, std::int32_t j) const { return Group(i).RecordFlags(j); }
    [[nodiscard]] std::string GroupRecordType(std::int32_t i, std::int32_t j) const { return Group(i).RecordType(j); }
    [[nodiscard]] PluginRecord GroupRecord(std::int32_t i, std::int32_t j) const { return Group(i).GetRecord(j); }
    [[nodiscard]] bool IsLocalized() const { return (header_.flags & kHeaderLocalized) != 0; }
    // Choice 1: table 1, 2: table 2, else both; then the game's tables; nullptr when none holds it.
    [[nodiscard]] const std::vector<std::uint8_t>* FindStringText(std::uint32_t id, std::int32_t choice,
                                                                  const PluginReader& game) const;
    [[nodiscard]] const std::vector<std::uint8_t>* FindStringText(std::uint32_t id, std::int32_t choice) const;
    // The same, "FULL:" and the id in hex when none holds it.
    [[nodiscard]] std::vector<std::uint8_t> LookupString(std::uint32_t id, std::int32_t choice,
                                                         const PluginReader& game) const;
    [[nodiscard]] std::vector<std::uint8_t> LookupString(std::uint32_t id, std::int32_t choice) const;
    [[nodiscard]] const std::vector<std::string>& RecordTypes() const { return types_; }

private:
    std::string path_;
    FileStamp stamp_{false, 0, 0};
    PluginHeader header_;
    std::vector<RecordGroup> groups_;
    bool loaded_ = false;
    StringTable table1_;
    StringTable table2_;
    std::vector<std::string> types_;
};

// One cache per plug-in path seen during the run (1-based indexes). A deque: a walk filling
// one cache lets window messages run, and a cache added meanwhile must not move it.
extern std::deque<PluginCache> gPluginCaches;

// The 1-based index of the cache of path (compared lower-cased), clearing it first when
// clearIfChanged and the file changed; a new empty cache when none and addIfMissing; else 0.
std::int32_t FindOrAddPluginCache(std::string_view path, bool clearIfChanged, bool addIfMissing,
                                  PluginReaderHost& host);

// 1 and out replaced when the record is in cache c or in the master that formId's top
// byte names; 0 with out unchanged otherwise. In the master the FormID is looked up by the
// master's own numbering: its top byte becomes the master's own count of masters.
std::int32_t FindRecordByFormId(std::int32_t c, std::string_view type, std::uint32_t formId, PluginRecord& out);
// The same search; the 1-based index of the cache that held the record (its string tables
// name it), 0 when none did.
std::int32_t FindRecordCacheByFormId(std::int32_t c, std::string_view type, std::uint32_t formId, PluginRecord& out);
[[nodiscard]] std::int32_t FindFormIdMasterCache(std::int32_t c, std::uint32_t formId);

