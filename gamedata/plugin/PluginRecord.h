// One record of a plug-in as the reader parsed it: header values, the record data cut into
// subrecords, and typed readers for the few values the program shows.
//
// A walked record is a view of 32 bytes: its header values are read back from the header
// bytes and its subrecords from the data, each time they are asked for (the walk checked
// them once); nothing of it is stored twice. Changing it gives it values of its own.
#pragma once

#include "ByteBuffer.h"
#include "ChunkedVector.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Bytes that several records share and nobody changes (a file, a group's bytes).
using SharedBytes = std::shared_ptr<const ByteBuffer>;

// What the records of one walked group share: the bytes their headers and data lie in
// (the file's or the group's bytes, inflated blocks) and where those bytes sit in the file.
// A record built by hand, or changed, has one of its own that holds its values instead.
// The records count their references themselves: a shared_ptr in each of a million
// records would cost each 8 bytes more.
struct RecordArena {
    struct Slot {
        std::int32_t signature;
        std::int32_t position;  // 1-based in the (inflated) record data
        std::int32_t size;
        std::uint32_t offset;   // of the data from the record data's start
    };
    RecordArena();
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    std::atomic<std::uint32_t> refs{0};
    const std::uint64_t id;  // never reused: the key of the subrecord cursor

    // Walked records.
    const std::uint8_t* block = nullptr;  // the shared bytes; block[0] is the file's byte at base (0-based)
    std::uint64_t base = 0;
    std::uint32_t headerSize = 24;
    std::vector<std::shared_ptr<const void>> owners;  // file or group bytes, inflated blocks
    // Where the walk inflates the next compressed record: one block for many records.
    std::shared_ptr<ByteBuffer> inflateBlock;
    std::size_t inflateUsed = 0;

    // A record's own values.
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    std::uint32_t formId = 0;
    std::array<std::uint8_t, 8> version{};
    std::uint8_t versionLength = 0;
    std::int64_t groupStart = 0;
    std::int64_t dataOffset = 0;
    std::int64_t dataSize = 0;
    std::int32_t parentIndex = 0;
    std::vector<std::int32_t> children;
    std::vector<Slot> slots;
    ByteBuffer bytes;  // the data of the slots
};

// A counted reference to a RecordArena.
class ArenaRef {
public:
    ArenaRef() = default;
    explicit ArenaRef(RecordArena* arena) : p_(arena) { Retain(); }
    ArenaRef(const ArenaRef& other) : p_(other.p_) { Retain(); }
    ArenaRef(ArenaRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ArenaRef& operator=(ArenaRef other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ArenaRef() { reset(); }
    void reset()
    {
        if (p_ && p_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete p_;
        p_ = nullptr;
    }
    [[nodiscard]] RecordArena* get() const { return p_; }
    RecordArena* operator->() const { return p_; }
    RecordArena& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    [[nodiscard]] bool Unique() const { return p_ && p_->refs.load(std::memory_order_acquire) == 1; }

private:
    void Retain()
    {
        if (p_)
            p_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    RecordArena* p_ = nullptr;
};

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
    PluginRecord() = default;
    PluginRecord(const PluginRecord&) = default;
    PluginRecord& operator=(const PluginRecord&) = default;
    // A record moved from is empty: its view must not outlive the reference it gave away.
    PluginRecord(PluginRecord&& other) noexcept { *this = std::move(other); }
    PluginRecord& operator=(PluginRecord&& other) noexcept
    {
        if (this != &other) {
            arena_ = std::move(other.arena_);
            header_ = std::exchange(other.header_, nullptr);
            data_ = std::exchange(other.data_, nullptr);
            groupBack_ = std::exchange(other.groupBack_, 0);
            count_ = std::exchange(other.count_, 0);
        }
        return *this;
    }

    void Clear();  // everything but the version bytes

    [[nodiscard]] std::string GetType() const { return Type(); }
    [[nodiscard]] std::string Type() const;
    [[nodiscard]] std::uint32_t TypeSignature() const { return HeaderU32(0, &RecordArena::type); }
    void SetType(std::string_view type);
    void SetTypeSignature(std::uint32_t signature) { Own().type = signature; }
    [[nodiscard]] std::uint32_t GetFormId() const { return HeaderU32(12, &RecordArena::formId); }
    void SetFormId(std::uint32_t formId) { Own().formId = formId; }
    [[nodiscard]] std::int64_t GroupStart() const;
    std::int64_t GroupStart(std::int64_t value) { return Own().groupStart = value; }
    void SetDataOffset(std::int64_t offset) { Own().dataOffset = offset; }
    [[nodiscard]] std::int64_t GetDataOffset() const;
    void SetDataSize(std::int64_t size) { Own().dataSize = size; }
    [[nodiscard]] std::int64_t GetDataSize() const;
    [[nodiscard]] bool CompressedFlag() const { return (Flags() & kRecordCompressed) != 0; }
    bool CompressedFlag(bool value) { return SetFlagBit(kRecordCompressed, value); }
    [[nodiscard]] bool NonPlayableFlag() const { return (Flags() & kRecordNonPlayable) != 0; }
    bool NonPlayableFlag(bool value) { return SetFlagBit(kRecordNonPlayable, value); }
    [[nodiscard]] std::uint32_t Flags() const { return HeaderU32(8, &RecordArena::flags); }
    std::uint32_t Flags(std::uint32_t value) { return Own().flags = value; }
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
    [[nodiscard]] std::int32_t SubrecordCount() const;
    // 1-based index of the first entry at or after start (below 1 counts as 1), or -1.
    [[nodiscard]] std::int32_t FindSubrecord(std::string_view signature, std::int32_t start = 0) const;
    std::int32_t CollectSubrecords(std::string_view signature, std::vector<SubrecordEntry>& out) const;

    [[nodiscard]] std::int32_t ItemValue(std::int32_t gameCode) const;
    [[nodiscard]] float ItemWeight() const;
    [[nodiscard]] std::int32_t WeaponDamage(std::int32_t gameCode) const;
    // False for the games whose weapon damage layout is not known here (Fallout 4, none):
    // their WeaponDamage is 0, which is no damage to show.
    [[nodiscard]] static bool WeaponDamageKnown(std::int32_t gameCode);
    [[nodiscard]] std::int32_t ArmorRating() const;
    // Skyrim and Fallout 4 keep the slots in BOD2 (older Skyrim files in BODT), the others in BMDT.
    [[nodiscard]] std::uint32_t BipedFlags(std::int32_t gameCode) const;
    [[nodiscard]] std::int32_t ActorBaseFlags() const;
    [[nodiscard]] std::vector<std::uint8_t> ModelPath(bool optionA, bool optionB) const;
    [[nodiscard]] std::string EditorId() const;
    [[nodiscard]] std::vector<std::uint8_t> NameBytes() const;
    [[nodiscard]] std::vector<std::uint8_t> FullNameBytes() const;

    [[nodiscard]] std::int32_t ParentIndex() const { return Values() ? arena_->parentIndex : 0; }
    std::int32_t ParentIndex(std::int32_t value) { return Own().parentIndex = value; }
    std::int32_t AddChildIndex(std::int32_t value);
    std::int32_t GetChildIndexes(std::vector<std::int32_t>& out) const;
    [[nodiscard]] std::int32_t ChildCount() const { return Values() ? std::int32_t(arena_->children.size()) : 0; }

    // For the reader: a record whose header lies in the arena's bytes, its data (inflated
    // or not) at data, with count subrecords the walk has checked.
    void AssignWalked(ArenaRef arena, const std::uint8_t* header, const std::uint8_t* data,
                      std::uint32_t groupBack, std::uint32_t count);

private:
    using Slot = RecordArena::Slot;

    // Values held in the arena (built by hand or changed), not read from walked bytes.
    [[nodiscard]] bool Values() const { return header_ == nullptr && arena_; }
    std::uint32_t HeaderU32(std::size_t at, std::uint32_t RecordArena::*own) const;
    [[nodiscard]] std::int64_t HeaderPosition() const;  // 1-based, of a walked record
    [[nodiscard]] Slot At(std::int32_t index) const;
    [[nodiscard]] const std::uint8_t* DataBase() const { return header_ ? data_ : arena_->bytes.data(); }
    RecordArena& Own();  // before a change: values of this record alone
    bool SetFlagBit(std::uint32_t bit, bool value);
    // Data of the first entry with that signature when it has at least minSize bytes.
    std::optional<std::span<const std::uint8_t>> Field(std::string_view signature, std::int32_t minSize) const;

    ArenaRef arena_;                         // null: an empty record
    const std::uint8_t* header_ = nullptr;   // walked: the record header in the arena's bytes
    const std::uint8_t* data_ = nullptr;     // walked: the record data, inflated when compressed
    std::uint32_t groupBack_ = 0;            // walked: the header's position less the group start
    std::uint32_t count_ = 0;                // walked: the number of subrecords
};
