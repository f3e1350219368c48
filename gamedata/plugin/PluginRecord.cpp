/*
 * Implements the two forms of a PluginRecord. A walked record holds raw pointers into shared bytes
 * and reads its header values and subrecords back from them on each call. A record with values of
 * its own keeps them in a RecordArena. Every setter goes through Own(), which copies all header
 * values and subrecords into a fresh arena that only this record references and then drops the
 * pointers, so shared bytes are never written. In walked records, subrecord lookup steps through
 * entry headers from a per-thread cursor. The typed readers take the first subrecord of a
 * signature through Field and decode fixed offsets that depend on the game.
 */
#include "PluginRecord.h"

#include "PluginBytes.h"
#include "RecordSignatures.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Ids start at 1 and only grow, so a cursor left at arena 0 never matches a real arena; relaxed
// order is enough because only uniqueness is needed.
std::atomic<std::uint64_t> gNextArenaId{1};

// Where the last subrecord asked for of a walked record lies, so that going through the
// entries one by one reads each header once. One per thread: records are read on the scan's
// thread and the window's.
struct SubrecordCursor {
    std::uint64_t arena = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t index = 0;   // 1-based; 0: nothing yet
    std::uint32_t offset = 0;  // of the entry's header in the data
    // The value AnnouncedSize gave for the entry before the cursor's, handed to SubrecordDataSize
    // for the entry the cursor stands on.
    std::optional<std::uint32_t> announced;
};
thread_local SubrecordCursor tCursor;

} // namespace

// A million walked records must not cost more than their views.
static_assert(sizeof(PluginRecord) == 3 * sizeof(void*) + 8);

RecordArena::RecordArena() : id(gNextArenaId.fetch_add(1, std::memory_order_relaxed)) {}

void PluginRecord::AssignWalked(ArenaRef arena, const std::uint8_t* header, const std::uint8_t* data,
                                std::uint32_t groupBack, std::uint32_t count)
{
    // Any values the record held in an arena of its own are released here; afterwards every getter
    // reads the walked bytes.
    arena_ = std::move(arena);
    header_ = header;
    data_ = data;
    groupBack_ = groupBack;
    count_ = count;
}

void PluginRecord::Clear()
{
    // Saved first because VersionBytes reads from the header or the arena, and both are dropped on
    // the next lines.
    const std::vector<std::uint8_t> version = VersionBytes();
    arena_.reset();
    header_ = data_ = nullptr;
    groupBack_ = count_ = 0;
    // Only a non-empty version allocates a new arena through SetVersion; clearing a record with no
    // version leaves it with no arena at all, so its type reads as "" and all counts as 0.
    if (!version.empty())
        SetVersion(version);
}

// Walked records read the 32-bit value at that header offset; records with values read the arena
// member named by the member pointer; empty records give 0.
std::uint32_t PluginRecord::HeaderU32(std::size_t at, std::uint32_t RecordArena::*own) const
{
    if (header_)
        return LoadU32(header_ + at);
    return arena_ ? (*arena_).*own : 0;
}

std::int64_t PluginRecord::HeaderPosition() const
{
    // block[0] is the file's byte at 0-based base, so the difference plus base is the 0-based file
    // offset and +1 makes it 1-based: base 100 with the header 24 bytes into the block gives 125.
    return std::int64_t(std::uint64_t(header_ - arena_->block) + arena_->base + 1);
}

std::int64_t PluginRecord::GroupStart() const
{
    if (header_)
        return HeaderPosition() - groupBack_;
    return arena_ ? arena_->groupStart : 0;
}

std::int64_t PluginRecord::GetDataOffset() const
{
    // The data starts right after the header, whose length (24, or less for short headers) the
    // arena holds for the whole group.
    if (header_)
        return HeaderPosition() + arena_->headerSize;
    return arena_ ? arena_->dataOffset : 0;
}

std::int64_t PluginRecord::GetDataSize() const
{
    if (header_)
        return LoadU32(header_ + 4);
    return arena_ ? arena_->dataSize : 0;
}

std::string PluginRecord::Type() const
{
    const std::uint32_t type = TypeSignature();
    std::string text;
    // The signature's bytes are read from low to high and stop at the first zero byte, so a zero
    // signature gives "".
    for (int i = 0; i < 4 && (type >> (8 * i) & 0xFF) != 0; ++i)
        text += char(type >> (8 * i) & 0xFF);
    return text;
}

void PluginRecord::SetType(std::string_view type)
{
    Own().type = SignatureOf(type);
}

bool PluginRecord::SetFlagBit(std::uint32_t bit, bool value)
{
    std::uint32_t& flags = Own().flags;
    if (value)
        flags |= bit;
    else
        flags &= ~bit;
    return (flags & bit) != 0;
}

std::vector<std::uint8_t> PluginRecord::VersionBytes() const
{
    // The version is the header's tail from byte 16 to its end: 8 bytes for a 24-byte header.
    if (header_)
        return {header_ + 16, header_ + arena_->headerSize};
    if (!arena_)
        return {};
    return {arena_->version.begin(), arena_->version.begin() + arena_->versionLength};
}

void PluginRecord::SetVersion(std::span<const std::uint8_t> bytes)
{
    RecordArena& own = Own();
    // Input longer than the 8-byte array is cut to its first 8 bytes.
    own.versionLength = std::uint8_t(std::min<std::size_t>(bytes.size(), own.version.size()));
    std::copy_n(bytes.begin(), own.versionLength, own.version.begin());
}

std::vector<std::uint8_t> PluginRecord::VersionBytes(std::span<const std::uint8_t> bytes)
{
    SetVersion(bytes);
    return VersionBytes();
}

RecordArena& PluginRecord::Own()
{
    // The arena is reused only when it already holds values and nothing else references it; a
    // walked record, or one whose arena a copy still shares, gets a full copy, which is what keeps
    // copies independent.
    if (Values() && arena_.Unique())
        return *arena_;
    ArenaRef own(new RecordArena);
    RecordArena& o = *own;
    o.type = TypeSignature();
    o.flags = Flags();
    o.formId = GetFormId();
    o.groupStart = GroupStart();
    o.dataOffset = GetDataOffset();
    o.dataSize = GetDataSize();
    const std::vector<std::uint8_t> version = VersionBytes();
    o.versionLength = std::uint8_t(version.size());
    std::copy(version.begin(), version.end(), o.version.begin());
    o.parentIndex = ParentIndex();
    // Only records with values have children; a walked record starts with none.
    if (Values())
        o.children = arena_->children;
    const std::int32_t count = SubrecordCount();
    o.slots.reserve(std::size_t(count));
    // Each entry's data is appended to the new bytes and its slot points at that spot; At and
    // SubrecordView still read through the old pointers, which is why arena_ is replaced only
    // afterwards.
    for (std::int32_t i = 1; i <= count; ++i) {
        const Slot e = At(i);
        const auto data = SubrecordView(i);
        o.slots.push_back({e.signature, e.position, e.size, std::uint32_t(o.bytes.size())});
        o.bytes.insert(o.bytes.end(), data.begin(), data.end());
    }
    arena_ = std::move(own);
    header_ = data_ = nullptr;
    groupBack_ = count_ = 0;
    return *arena_;
}

void PluginRecord::AppendSubrecord(const SubrecordEntry& entry)
{
    AddSubrecord(entry.signature, entry.position, entry.size, entry.data);
}

void PluginRecord::AddSubrecord(std::int32_t signature, std::int32_t position, std::int32_t size,
                                std::span<const std::uint8_t> data)
{
    RecordArena& own = Own();
    // Taken before the insert: the start of this entry's data in the arena bytes.
    auto offset = std::uint32_t(own.bytes.size());
    own.bytes.insert(own.bytes.end(), data.begin(), data.end());
    // The entry never claims more bytes than it holds.
    std::int32_t held = std::int32_t(std::min<std::size_t>(data.size(), INT32_MAX));
    own.slots.push_back({signature, position, std::min(size, held), offset});
}

std::int32_t PluginRecord::SubrecordCount() const
{
    if (header_)
        return std::int32_t(count_);
    return arena_ ? std::int32_t(arena_->slots.size()) : 0;
}

PluginRecord::Slot PluginRecord::At(std::int32_t index) const
{
    // Any index outside 1..count gives an all-zero slot, so SubrecordView returns an empty span
    // and the signature is 0.
    if (index < 1 || index > SubrecordCount())
        return {};
    if (!header_)
        return arena_->slots[std::size_t(index - 1)];
    // The walk has checked every header up to the count: step from the nearest one known.
    SubrecordCursor& c = tCursor;
    // The cursor restarts at the first entry when it belongs to another arena or record, is
    // unused, or stands past the target; it only steps forward, so going backwards rereads from
    // the first entry each time.
    if (c.arena != arena_->id || c.data != data_ || c.index == 0 || c.index > std::uint32_t(index))
        c = {arena_->id, data_, 1, 0, std::nullopt};
    std::uint64_t size = plugin_bytes::SubrecordDataSize(data_ + c.offset, c.announced);
    while (c.index < std::uint32_t(index)) {
        c.announced = plugin_bytes::AnnouncedSize(data_ + c.offset, size);
        // Each entry is 4 signature bytes and a 2-byte size field, then its data; the next entry's
        // header follows directly.
        c.offset += 6 + std::uint32_t(size);
        ++c.index;
        size = plugin_bytes::SubrecordDataSize(data_ + c.offset, c.announced);
    }
    // offset + 6 is the 0-based start of the data, and offset + 7 its 1-based position: the first
    // entry, at offset 0, has its data at position 7.
    return {std::int32_t(LoadU32(data_ + c.offset)), std::int32_t(c.offset + 7), std::int32_t(size), c.offset + 6};
}

std::span<const std::uint8_t> PluginRecord::SubrecordView(std::int32_t index) const
{
    const Slot e = At(index);
    // A size of 0 or less returns before DataBase is touched.
    if (e.size <= 0)
        return {};
    return {DataBase() + e.offset, std::size_t(e.size)};
}

std::vector<std::uint8_t> PluginRecord::SubrecordData(std::int32_t index) const
{
    auto v = SubrecordView(index);
    return {v.begin(), v.end()};
}

SubrecordEntry PluginRecord::GetSubrecord(std::int32_t index) const
{
    const Slot e = At(index);
    return {e.signature, e.position, e.size, SubrecordData(index)};
}

bool PluginRecord::SubrecordIs(std::int32_t index, std::string_view signature) const
{
    return std::uint32_t(At(index).signature) == SignatureOf(signature);
}

std::int32_t PluginRecord::FindSubrecord(std::string_view signature, std::int32_t start) const
{
    const std::uint32_t s = SignatureOf(signature);
    const std::int32_t count = SubrecordCount();
    for (std::int32_t i = std::max(start, 1); i <= count; ++i)
        if (std::uint32_t(At(i).signature) == s)
            return i;
    return -1;
}

std::int32_t PluginRecord::CollectSubrecords(std::string_view signature, std::vector<SubrecordEntry>& out) const
{
    out.clear();
    // Each search resumes after the last match; out is cleared first, so anything it held before
    // is gone.
    for (std::int32_t i = FindSubrecord(signature); i > 0; i = FindSubrecord(signature, i + 1))
        out.push_back(GetSubrecord(i));
    return std::int32_t(out.size());
}

std::optional<std::span<const std::uint8_t>> PluginRecord::Field(std::string_view signature,
                                                                 std::int32_t minSize) const
{
    std::int32_t i = FindSubrecord(signature);
    // A missing entry and one shorter than minSize both give nullopt, and every typed reader then
    // returns 0, so a stored 0 cannot be told from an absent value.
    if (i < 1 || At(i).size < minSize)
        return std::nullopt;
    return SubrecordView(i);
}

std::int32_t PluginRecord::ItemValue(std::int32_t gameCode) const
{
    std::int32_t minSize = 4, at = 0;
    // Oblivion ARMO keeps the value at DATA offset 2 (6 bytes needed) and WEAP at offset 16 (20
    // needed); every other type and game reads offset 0 of a 4-byte DATA.
    if (gameCode == kGameOblivion && TypeSignature() == SignatureOf("ARMO")) {
        minSize = 6;
        at = 2;
    } else if (gameCode == kGameOblivion && TypeSignature() == SignatureOf("WEAP")) {
        minSize = 20;
        at = 16;
    }
    auto d = Field("DATA", minSize);
    return d ? std::int32_t(LoadU32(d->data() + at)) : 0;
}

float PluginRecord::ItemWeight() const
{
    auto d = Field("DATA", 8);
    // The 32-bit word at offset 4 is reinterpreted bit for bit as a float: 0x41200000 gives 10.0f.
    return d ? std::bit_cast<float>(LoadU32(d->data() + 4)) : 0.0f;
}

std::int32_t PluginRecord::WeaponDamage(std::int32_t gameCode) const
{
    struct Layout {
        std::int32_t minSize, at;
    };
    Layout l{};
    // In each layout minSize is at + 2, just enough for the 16-bit damage; games not listed give
    // 0, as WeaponDamageKnown reports.
    switch (gameCode) {
    case kGameOblivion: l = {30, 28}; break;
    case kGameFallout3:
    case kGameFalloutNV: l = {14, 12}; break;
    case kGameSkyrim: l = {10, 8}; break;
    default: return 0;
    }
    auto d = Field("DATA", l.minSize);
    return d ? std::int32_t(LoadU16(d->data() + l.at)) : 0;
}

std::int32_t PluginRecord::ArmorRating() const
{
    auto d = Field("DNAM", 4);
    return d ? std::int32_t(LoadU32(d->data())) : 0;
}

bool PluginRecord::WeaponDamageKnown(std::int32_t gameCode)
{
    return gameCode == kGameOblivion || gameCode == kGameFallout3 || gameCode == kGameFalloutNV ||
           gameCode == kGameSkyrim;
}

std::uint32_t PluginRecord::BipedFlags(std::int32_t gameCode) const
{
    std::string_view sig = "BMDT";
    // For these two games BOD2 wins when present, otherwise BODT; BMDT is never read for them.
    if (gameCode == kGameSkyrim || gameCode == kGameFallout4)
        sig = FindSubrecord("BOD2") > 0 ? "BOD2" : "BODT";
    auto d = Field(sig, 4);
    return d ? LoadU32(d->data()) : 0;
}

std::int32_t PluginRecord::ActorBaseFlags() const
{
    auto d = Field("ACBS", 2);
    // The 16-bit value is sign-extended: bytes 01 80 are 0x8001, which gives -32767.
    return d ? std::int32_t(std::int16_t(LoadU16(d->data()))) : 0;
}

std::vector<std::uint8_t> PluginRecord::ModelPath(bool optionA, bool optionB) const
{
    // Both options pick MOD4, B alone MOD2, A alone MOD3, neither MODL; there is no fallback when
    // the chosen entry is missing.
    std::string_view sig = optionA && optionB ? "MOD4" : optionB ? "MOD2" : optionA ? "MOD3" : "MODL";
    auto d = Field(sig, 0);
    return d ? std::vector<std::uint8_t>(d->begin(), d->end()) : std::vector<std::uint8_t>{};
}

std::string PluginRecord::EditorId() const
{
    auto d = Field("EDID", 0);
    if (!d)
        return {};
    // The text ends at the first zero byte, or at the end of the data when it has none.
    auto end = std::find(d->begin(), d->end(), std::uint8_t(0));
    return std::string(d->begin(), end);
}

std::vector<std::uint8_t> PluginRecord::NameBytes() const
{
    auto d = Field("NAME", 0);
    return d ? std::vector<std::uint8_t>(d->begin(), d->end()) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> PluginRecord::FullNameBytes() const
{
    auto d = Field("FULL", 0);
    return d ? std::vector<std::uint8_t>(d->begin(), d->end()) : std::vector<std::uint8_t>{};
}

std::int32_t PluginRecord::AddChildIndex(std::int32_t value)
{
    Own().children.push_back(value);
    return ChildCount();
}

std::int32_t PluginRecord::GetChildIndexes(std::vector<std::int32_t>& out) const
{
    // Walked and empty records have no children, so out is emptied instead.
    if (Values())
        out = arena_->children;
    else
        out.clear();
    return ChildCount();
}
