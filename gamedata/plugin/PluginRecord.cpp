#include "PluginRecord.h"

#include "PluginBytes.h"
#include "RecordSignatures.h"

#include <algorithm>
#include <bit>
#include <cstring>


void PluginRecord::Clear()
{
    type_ = 0;
    formId_ = 0;
    groupStart_ = 0;
    dataOffset_ = 0;
    dataSize_ = 0;
    parentIndex_ = 0;
    flags_ = 0;
    arena_.reset();
    base_ = nullptr;
    first_ = count_ = 0;
    childIndexes_.list.reset();
}

std::string PluginRecord::Type() const
{
    std::string text;
    for (int i = 0; i < 4 && (type_ >> (8 * i) & 0xFF) != 0; ++i)
        text += char(type_ >> (8 * i) & 0xFF);
    return text;
}

void PluginRecord::SetType(std::string_view type)
{
    type_ = SignatureOf(type);
}

bool PluginRecord::SetFlagBit(std::uint32_t bit, bool value)
{
    if (value)
        flags_ |= bit;
    else
        flags_ &= ~bit;
    return (flags_ & bit) != 0;
}

std::vector<std::uint8_t> PluginRecord::VersionBytes() const
{
    return {version_.begin(), version_.begin() + versionLength_};
}

void PluginRecord::SetVersion(std::span<const std::uint8_t> bytes)
{
    versionLength_ = std::uint8_t(std::min<std::size_t>(bytes.size(), version_.size()));
    std::copy_n(bytes.begin(), versionLength_, version_.begin());
}

std::vector<std::uint8_t> PluginRecord::VersionBytes(std::span<const std::uint8_t> bytes)
{
    SetVersion(bytes);
    return VersionBytes();
}

void PluginRecord::MakeOwnSubrecords()
{
    if (arena_ && base_ == nullptr && arena_.use_count() == 1 && first_ + count_ == arena_->slots.size())
        return;
    auto own = std::make_shared<SubrecordArena>();
    for (std::int32_t i = 1; i <= SubrecordCount(); ++i) {
        const Slot& e = At(i);
        auto data = SubrecordView(i);
        own->slots.push_back({e.signature, e.position, e.size, std::uint32_t(own->own.size())});
        own->own.insert(own->own.end(), data.begin(), data.end());
    }
    arena_ = std::move(own);
    base_ = nullptr;
    first_ = 0;
}

void PluginRecord::AppendSubrecord(const SubrecordEntry& entry)
{
    AddSubrecord(entry.signature, entry.position, entry.size, entry.data);
}

void PluginRecord::AddSubrecord(std::int32_t signature, std::int32_t position, std::int32_t size,
                                std::span<const std::uint8_t> data)
{
    MakeOwnSubrecords();
    auto offset = std::uint32_t(arena_->own.size());
    arena_->own.insert(arena_->own.end(), data.begin(), data.end());
    // The entry never claims more bytes than it holds.
    std::int32_t held = std::int32_t(std::min<std::size_t>(data.size(), INT32_MAX));
    arena_->slots.push_back({signature, position, std::min(size, held), offset});
    ++count_;
}

void PluginRecord::BeginSharedSubrecords(SharedArena arena, const std::uint8_t* base)
{
    arena_ = std::move(arena);
    base_ = base;
    first_ = std::uint32_t(arena_->slots.size());
    count_ = 0;
}

void PluginRecord::AddSharedSubrecord(std::int32_t signature, std::int32_t position, std::int32_t size)
{
    arena_->slots.push_back({signature, position, size, std::uint32_t(position - 1)});
    ++count_;
}

void PluginRecord::DropSharedSubrecords()
{
    if (arena_)
        arena_->slots.truncate(first_);
    arena_.reset();
    base_ = nullptr;
    first_ = count_ = 0;
}

std::span<const std::uint8_t> PluginRecord::SubrecordView(std::int32_t index) const
{
    const Slot& e = At(index);
    if (e.size <= 0)
        return {};
    const std::uint8_t* base = base_ ? base_ : arena_->own.data();
    return {base + e.offset, std::size_t(e.size)};
}

std::vector<std::uint8_t> PluginRecord::SubrecordData(std::int32_t index) const
{
    auto v = SubrecordView(index);
    return {v.begin(), v.end()};
}

SubrecordEntry PluginRecord::GetSubrecord(std::int32_t index) const
{
    const Slot& e = At(index);
    return {e.signature, e.position, e.size, SubrecordData(index)};
}

bool PluginRecord::SubrecordIs(std::int32_t index, std::string_view signature) const
{
    return std::uint32_t(At(index).signature) == SignatureOf(signature);
}

std::int32_t PluginRecord::FindSubrecord(std::string_view signature, std::int32_t start) const
{
    std::uint32_t s = SignatureOf(signature);
    for (std::int32_t i = std::max(start, 1); i <= SubrecordCount(); ++i)
        if (std::uint32_t(At(i).signature) == s)
            return i;
    return -1;
}

std::int32_t PluginRecord::CollectSubrecords(std::string_view signature, std::vector<SubrecordEntry>& out) const
{
    out.clear();
    for (std::int32_t i = FindSubrecord(signature); i > 0; i = FindSubrecord(signature, i + 1))
        out.push_back(GetSubrecord(i));
    return std::int32_t(out.size());
}

std::optional<std::span<const std::uint8_t>> PluginRecord::Field(std::string_view signature,
                                                                 std::int32_t minSize) const
{
    std::int32_t i = FindSubrecord(signature);
    if (i < 1 || At(i).size < minSize)
        return std::nullopt;
    return SubrecordView(i);
}

std::int32_t PluginRecord::ItemValue(std::int32_t gameCode) const
{
    std::int32_t minSize = 4, at = 0;
    if (gameCode == kGameOblivion && type_ == SignatureOf("ARMO")) {
        minSize = 6;
        at = 2;
    } else if (gameCode == kGameOblivion && type_ == SignatureOf("WEAP")) {
        minSize = 20;
        at = 16;
    }
    auto d = Field("DATA", minSize);
    return d ? std::int32_t(LoadU32(d->data() + at)) : 0;
}

float PluginRecord::ItemWeight() const
{
    auto d = Field("DATA", 8);
    return d ? std::bit_cast<float>(LoadU32(d->data() + 4)) : 0.0f;
}

std::int32_t PluginRecord::WeaponDamage(std::int32_t gameCode) const
{
    struct Layout {
        std::int32_t minSize, at;
    };
    Layout l{};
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

std::uint32_t PluginRecord::BipedFlags(std::int32_t gameCode) const
{
    std::string_view sig = "BMDT";
    if (gameCode == kGameSkyrim)
        sig = FindSubrecord("BOD2") > 0 ? "BOD2" : "BODT";
    auto d = Field(sig, 4);
    return d ? LoadU32(d->data()) : 0;
}

std::int32_t PluginRecord::ActorBaseFlags() const
{
    auto d = Field("ACBS", 2);
    return d ? std::int32_t(std::int16_t(LoadU16(d->data()))) : 0;
}

std::vector<std::uint8_t> PluginRecord::ModelPath(bool optionA, bool optionB) const
{
    std::string_view sig = optionA && optionB ? "MOD4" : optionB ? "MOD2" : optionA ? "MOD3" : "MODL";
    auto d = Field(sig, 0);
    return d ? std::vector<std::uint8_t>(d->begin(), d->end()) : std::vector<std::uint8_t>{};
}

std::string PluginRecord::EditorId() const
{
    auto d = Field("EDID", 0);
    if (!d)
        return {};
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
    if (!childIndexes_.list)
        childIndexes_.list = std::make_unique<std::vector<std::int32_t>>();
    childIndexes_.list->push_back(value);
    return ChildCount();
}

std::int32_t PluginRecord::GetChildIndexes(std::vector<std::int32_t>& out) const
{
    if (childIndexes_.list)
        out = *childIndexes_.list;
    else
        out.clear();
    return ChildCount();
}
