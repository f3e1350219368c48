// One record of a plug-in as the reader parsed it: header values, the record data cut into
// subrecords, and typed readers for the few values the program shows.
#pragma once

#include "ByteBuffer.h"
#include "ChunkedVector.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Bytes that several records share and nobody changes (a file, a group's bytes).
using SharedBytes = std::shared_ptr<const ByteBuffer>;

// The subrecord entries of the records of one group (or of one record built by hand) and
// what owns the bytes their data lies in. The records of a group share it, so a record
// costs no allocation of its own; an entry another record sees is never changed.
struct SubrecordArena {
    struct Slot {
        std::int32_t signature;
        std::int32_t position;  // 1-based in the (inflated) record data
        std::int32_t size;
        std::uint32_t offset;   // of the data from the record's base
    };
    ChunkedVector<Slot> slots;
    std::vector<std::shared_ptr<const void>> owners;  // file bytes, inflated blocks
    ByteBuffer own;                                   // data of subrecords added by hand
    // Where the walk inflates the next compressed record: one block for many records.
    std::shared_ptr<ByteBuffer> inflateBlock;
    std::size_t inflateUsed = 0;
};
using SharedArena = std::shared_ptr<SubrecordArena>;

struct SubrecordEntry {
    std::int32_t signature = 0;  // four signature bytes read little-endian ("EDID" = 0x44494445)
    std::int32_t position = 0;   // 1-based position of the data inside the (inflated) record data
    std::int32_t size = 0;       // number of data bytes
    std::vector<std::uint8_t> data;
};

// Game codes of the typed readers.
enum GameCode : std::int32_t {
    kGameNone = 0,
    kGameOblivion = 1,
    kGameFallout3 = 2,
    kGameFalloutNV = 3,
    kGameSkyrim = 4,
    kGameFallout4 = 5,
};

inline constexpr std::uint32_t kRecordCompressed = 0x40000;
inline constexpr std::uint32_t kRecordNonPlayable = 0x4;

// Entry indexes are 1-based and must lie between 1 and SubrecordCount(); callers take them
// from FindSubrecord or a count. Copies are deep in effect: records never change bytes they
// share, and the bytes a record was given through AddSubrecord are its own.
class PluginRecord {
public:
    void Clear();  // everything but the version bytes

    [[nodiscard]] std::string GetType() const { return Type(); }
    [[nodiscard]] std::string Type() const;
    [[nodiscard]] std::uint32_t TypeSignature() const { return type_; }
    void SetType(std::string_view type);
    void SetTypeSignature(std::uint32_t signature) { type_ = signature; }
    [[nodiscard]] std::uint32_t GetFormId() const { return formId_; }
    void SetFormId(std::uint32_t formId) { formId_ = formId; }
    [[nodiscard]] std::int64_t GroupStart() const { return groupStart_; }
    std::int64_t GroupStart(std::int64_t value) { return groupStart_ = value; }
    void SetDataOffset(std::int64_t offset) { dataOffset_ = offset; }
    [[nodiscard]] std::int64_t GetDataOffset() const { return dataOffset_; }
    void SetDataSize(std::int64_t size) { dataSize_ = size; }
    [[nodiscard]] std::int64_t GetDataSize() const { return dataSize_; }
    [[nodiscard]] bool CompressedFlag() const { return (flags_ & kRecordCompressed) != 0; }
    bool CompressedFlag(bool value) { return SetFlagBit(kRecordCompressed, value); }
    [[nodiscard]] bool NonPlayableFlag() const { return (flags_ & kRecordNonPlayable) != 0; }
    bool NonPlayableFlag(bool value) { return SetFlagBit(kRecordNonPlayable, value); }
    [[nodiscard]] std::uint32_t Flags() const { return flags_; }
    std::uint32_t Flags(std::uint32_t value) { return flags_ = value; }
    [[nodiscard]] std::vector<std::uint8_t> VersionBytes() const;
    std::vector<std::uint8_t> VersionBytes(std::span<const std::uint8_t> bytes);  // keeps at most 8
    void SetVersion(std::span<const std::uint8_t> bytes);                          // the same, nothing returned

    void AppendSubrecord(const SubrecordEntry& entry);
    void AddSubrecord(std::int32_t signature, std::int32_t position, std::int32_t size,
                      std::span<const std::uint8_t> data);
    [[nodiscard]] SubrecordEntry GetSubrecord(std::int32_t index) const;
    [[nodiscard]] std::int32_t SubrecordSignature(std::int32_t index) const { return At(index).signature; }
    [[nodiscard]] bool SubrecordIs(std::int32_t index, std::string_view signature) const;
    [[nodiscard]] std::int32_t SubrecordPosition(std::int32_t index) const { return At(index).position; }
    [[nodiscard]] std::int32_t SubrecordSize(std::int32_t index) const { return At(index).size; }
    [[nodiscard]] std::vector<std::uint8_t> SubrecordData(std::int32_t index) const;
    // The data without a copy; valid while the record lives and is not changed.
    [[nodiscard]] std::span<const std::uint8_t> SubrecordView(std::int32_t index) const;
    [[nodiscard]] std::int32_t SubrecordCount() const { return std::int32_t(count_); }
    // 1-based index of the first entry at or after start (below 1 counts as 1), or -1.
    [[nodiscard]] std::int32_t FindSubrecord(std::string_view signature, std::int32_t start = 0) const;
    std::int32_t CollectSubrecords(std::string_view signature, std::vector<SubrecordEntry>& out) const;

    [[nodiscard]] std::int32_t ItemValue(std::int32_t gameCode) const;
    [[nodiscard]] float ItemWeight() const;
    [[nodiscard]] std::int32_t WeaponDamage(std::int32_t gameCode) const;
    [[nodiscard]] std::int32_t ArmorRating() const;
    [[nodiscard]] std::uint32_t BipedFlags(std::int32_t gameCode) const;
    [[nodiscard]] std::int32_t ActorBaseFlags() const;
    [[nodiscard]] std::vector<std::uint8_t> ModelPath(bool optionA, bool optionB) const;
    [[nodiscard]] std::string EditorId() const;
    [[nodiscard]] std::vector<std::uint8_t> NameBytes() const;
    [[nodiscard]] std::vector<std::uint8_t> FullNameBytes() const;

    [[nodiscard]] std::int32_t ParentIndex() const { return parentIndex_; }
    std::int32_t ParentIndex(std::int32_t value) { return parentIndex_ = value; }
    std::int32_t AddChildIndex(std::int32_t value);
    std::int32_t GetChildIndexes(std::vector<std::int32_t>& out) const;
    [[nodiscard]] std::int32_t ChildCount() const { return childIndexes_.list ? std::int32_t(childIndexes_.list->size()) : 0; }

    // For the reader: the record's subrecords go to the end of a group's arena, their data
    // at base + position - 1 (base: the record data in bytes the arena's owners keep).
    void BeginSharedSubrecords(SharedArena arena, const std::uint8_t* base);
    void AddSharedSubrecord(std::int32_t signature, std::int32_t position, std::int32_t size);
    void DropSharedSubrecords();  // a rejected record: its entries leave the arena again

private:
    using Slot = SubrecordArena::Slot;

    const Slot& At(std::int32_t index) const { return arena_->slots[first_ + std::size_t(index - 1)]; }
    void MakeOwnSubrecords();  // before a change: entries and data of this record alone
    bool SetFlagBit(std::uint32_t bit, bool value);
    // Data of the first entry with that signature when it has at least minSize bytes.
    std::optional<std::span<const std::uint8_t>> Field(std::string_view signature, std::int32_t minSize) const;

    std::uint32_t type_ = 0;  // the signature's bytes; a shorter text is padded with zeros
    std::uint32_t flags_ = 0;
    std::uint32_t formId_ = 0;
    std::array<std::uint8_t, 8> version_{};
    std::uint8_t versionLength_ = 0;
    std::int64_t groupStart_ = 0;
    std::int64_t dataOffset_ = 0;
    std::int64_t dataSize_ = 0;
    SharedArena arena_;
    const std::uint8_t* base_ = nullptr;  // null: the arena's own bytes
    std::uint32_t first_ = 0;
    std::uint32_t count_ = 0;
    std::int32_t parentIndex_ = 0;
    // Rarely any: a pointer costs a walked record less than an empty list.
    struct ChildIndexes {
        std::unique_ptr<std::vector<std::int32_t>> list;
        ChildIndexes() = default;
        ChildIndexes(const ChildIndexes& other)
            : list(other.list ? std::make_unique<std::vector<std::int32_t>>(*other.list) : nullptr)
        {
        }
        ChildIndexes& operator=(const ChildIndexes& other)
        {
            if (this != &other)
                list = other.list ? std::make_unique<std::vector<std::int32_t>>(*other.list) : nullptr;
            return *this;
        }
        ChildIndexes(ChildIndexes&&) noexcept = default;
        ChildIndexes& operator=(ChildIndexes&&) noexcept = default;
    };
    ChildIndexes childIndexes_;
};
