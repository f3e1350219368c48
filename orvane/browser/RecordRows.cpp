/*
 * Turns the records cached for one plug-in into list rows and reads or writes their cells as text.
 * BuildCacheRows walks each group that passes the type filter and makes a row for each record with
 * ItemRow. Each row gets the load-order FormID, editor id, display name and per-type info columns,
 * and the record's type is counted. Each row goes to the sink, which can stop the walk by
 * returning false. When an NPC_ group is listed, the ACHR records of the CELL groups follow as
 * PlacedRow rows, which take the name and gender from the base NPC that BaseNpcLookup finds. The
 * remaining free functions map master and FormID indexes to load-order index text and convert
 * cells to and from text.
 */
#include "orvane/browser/RecordRows.h"

#include "gamedata/archive/ArchiveText.h"
#include "orvane/browser/RecordTypeTable.h"

#include "core/text/CodePage.h"
#include "core/text/WideText.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Widens each byte to one char16_t, which is correct only for ASCII text such as type codes, hex
// and numbers.
std::u16string Ascii16(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

// Any character at or above 0x80 becomes '?'.
std::string AsciiOf(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char16_t c : s)
        out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

bool InFilter(const std::vector<std::string>& filter, std::string_view type)
{
    return std::find(filter.begin(), filter.end(), type) != filter.end();
}

// Takes the bytes up to the first NUL, or all of them if there is none, and decodes them in the
// given code page.
std::u16string NameText(std::span<const std::uint8_t> bytes, std::uint32_t codePage)
{
    auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::size_t(end - bytes.begin()));
    return ToWideInCodePage(text, codePage, true).Str();
}

// Little-endian. It reads four bytes, so callers first check that the data holds exactly four.
std::uint32_t U32At(std::span<const std::uint8_t> b)
{
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

// FULL of a record: a string id in localized plug-ins, else the name bytes. An id that no
// table holds gives no name (its cell stays empty rather than showing the id).
std::vector<std::uint8_t> DisplayNameBytes(const PluginRecord& record, const PluginCache& cache, std::int32_t table)
{
    // FindSubrecord's result is 1-based here, and anything below 1 means the record has no FULL.
    std::int32_t full = record.FindSubrecord("FULL");
    if (full < 1)
        return {};
    auto data = record.SubrecordView(full);
    // Only a 4-byte FULL in a localized cache is taken as a string id. Any other FULL, including 4
    // bytes in a plain plug-in, is returned as name text.
    if (data.size() == 4 && cache.IsLocalized()) {
        const std::vector<std::uint8_t>* text = cache.FindStringText(U32At(data), table);
        return text ? *text : std::vector<std::uint8_t>();
    }
    return {data.begin(), data.end()};
}

// Example for the FormID: Mod.esp has one master and is listed at 05, and the record is
// 0x01000800. Top byte 1 is not below the master count, so the index is "05". The hex 01000800
// then becomes 05000800.
RecordRow BaseRow(const PluginRecord& record, std::int32_t num, const RowFillInput& in)
{
    RecordRow row;
    row.type = record.Type();
    row.flags = record.Flags();
    row.num = num;
    row.cache = in.cacheIndex;
    row.formId = LoadOrderFormIdText(OwnerIndexText(record.GetFormId(), in.masterIndexes, in.ownIndex),
                                     record.GetFormId());
    // The editor id is kept as raw bytes up to the NUL. RecordCellText decodes them with code page
    // 0.
    std::int32_t edid = record.FindSubrecord("EDID");
    if (edid >= 1) {
        auto data = record.SubrecordView(edid);
        auto end = std::find(data.begin(), data.end(), std::uint8_t(0));
        row.editorId.assign(data.begin(), end);
    }
    return row;
}

std::u16string GenderText(const PluginRecord& npc)
{
    // Bit 0 of the actor base flags selects Female, and anything else gives Male.
    return (npc.ActorBaseFlags() & 1) != 0 ? u"Female" : u"Male";
}

RecordRow ItemRow(const PluginRecord& record, std::int32_t num, const RowFillInput& in, const PluginCache& cache)
{
    RecordRow row = BaseRow(record, num, in);
    if (record.FindSubrecord("FULL") >= 1) {
        // The plug-in's own table first, then the other (loose or archived), then the game's.
        row.name = NameText(DisplayNameBytes(record, cache, 0), in.nameCodePage);
        // The English column is filled only for localized Skyrim caches, from table 2.
        if (in.gameCode == kGameSkyrim && cache.IsLocalized())
            row.english = NameText(DisplayNameBytes(record, cache, 2), in.nameCodePage);
    }
    const std::string& t = row.type;
    // Value goes in Info1 for ARMO and WEAP. Info2 holds biped slots for ARMO and ARMA, damage for
    // WEAP only where the game's layout is known, and gender for NPC_. Other types leave both
    // empty.
    if (t == "ARMO" || t == "WEAP")
        row.info1 = Ascii16(std::to_string(record.ItemValue(in.gameCode)));
    if (t == "ARMO" || t == "ARMA")
        row.info2 = BipedSlotsText(record.BipedFlags(in.gameCode), in.gameCode);
    else if (t == "WEAP" && PluginRecord::WeaponDamageKnown(in.gameCode))
        row.info2 = Ascii16(std::to_string(record.WeaponDamage(in.gameCode)));
    else if (t == "NPC_")
        row.info2 = GenderText(record);
    return row;
}

// The base NPCs of placed actors, found as FindRecordCacheByFormId finds them, without its
// walk through the NPC_ groups for each of the many actors: the plug-in's own NPC_ records
// by FormID, and each other FormID searched once.
class BaseNpcLookup {
public:
    // The own_ index is built once from every NPC_ group of the cache; group and record numbers
    // are 1-based.
    explicit BaseNpcLookup(std::int32_t cacheIndex) : cacheIndex_(cacheIndex)
    {
        const PluginCache& cache = gPluginCaches[std::size_t(cacheIndex - 1)];
        for (std::int32_t g = 1; g <= cache.GroupCount(); ++g) {
            const RecordGroup& group = cache.Group(g);
            if (group.Name() != "NPC_")
                continue;
            for (std::int32_t j = 1; j <= group.RecordCount(); ++j)
                own_.emplace(group.RecordFormId(j), &group.At(j));  // the first of a FormID wins
        }
    }
    // The 1-based cache holding the record (0: none) and the record.
    std::int32_t Find(std::uint32_t formId, const PluginRecord*& out)
    {
        if (auto it = own_.find(formId); it != own_.end()) {
            out = it->second;
            return cacheIndex_;
        }
        // try_emplace stores misses too (owner stays 0), so each foreign FormID is searched only
        // once. The returned pointer refers to a map value, which stays valid across rehashes for
        // as long as the lookup lives.
        auto [it, added] = elsewhere_.try_emplace(formId);
        if (added)
            it->second.owner = FindRecordCacheByFormId(cacheIndex_, "NPC_", formId, it->second.record);
        out = &it->second.record;
        return it->second.owner;
    }

private:
    struct Found {
        // 0 when FindRecordCacheByFormId found no cache holding the FormID.
        std::int32_t owner = 0;
        PluginRecord record;
    };
    std::int32_t cacheIndex_;
    std::unordered_map<std::uint32_t, const PluginRecord*> own_;
    std::unordered_map<std::uint32_t, Found> elsewhere_;
};

// A placed actor: its base NPC's name, load-order FormID and gender, the name localized by
// the cache that holds the base NPC (a master's string ids mean nothing in the plug-in's).
RecordRow PlacedRow(const PluginRecord& record, std::int32_t num, const RowFillInput& in, BaseNpcLookup& bases)
{
    RecordRow row = BaseRow(record, num, in);
    // The base NPC's FormID comes from the actor's NAME bytes. Without exactly four of them, the
    // row keeps only its base fields.
    std::vector<std::uint8_t> base = record.NameBytes();
    if (base.size() != 4)
        return row;
    std::uint32_t baseId = U32At(base);
    const PluginRecord* found = nullptr;
    std::int32_t owner = bases.Find(baseId, found);
    const PluginRecord& npc = *found;
    // An unresolved base, or one with no readable name, is shown as NAME:0x followed by its hex
    // FormID.
    if (owner == 0) {
        row.name = u"NAME:0x" + Ascii16(FormatFormIdHex(baseId));
        return row;
    }
    std::vector<std::uint8_t> name = DisplayNameBytes(npc, gPluginCaches[std::size_t(owner - 1)], 0);
    row.name = NameText(name, in.nameCodePage);
    if (row.name.empty())
        row.name = u"NAME:0x" + Ascii16(FormatFormIdHex(baseId));
    // The base's load-order FormID is derived from this plug-in's own master list, since the
    // FormID's top byte indexes that list.
    row.info1 = Ascii16(LoadOrderFormIdText(OwnerIndexText(baseId, in.masterIndexes, in.ownIndex), baseId));
    row.info2 = GenderText(npc);
    return row;
}

} // namespace

std::u16string RecordCellText(const RecordRow& row, std::int32_t column)
{
    switch (column) {
    case kColType: return Ascii16(row.type);
    case kColFormId: return Ascii16(row.formId);
    case kColEditorId: return ToWideInCodePage(row.editorId, 0, true).Str();
    case kColName: return row.name;
    case kColEnglish: return row.english;
    case kColInfo1: return row.info1;
    case kColInfo2: return row.info2;
    // Flags are shown in the same hex form as FormIDs, and SetRecordCellText reads them back in
    // base 16.
    case kColFlags: return Ascii16(FormatFormIdHex(row.flags));
    case kColNum: return Ascii16(std::to_string(row.num));
    case kColCache: return Ascii16(std::to_string(row.cache));
    default: return {};
    }
}

void SetRecordCellText(RecordRow& row, std::int32_t column, std::u16string_view text)
{
    // Parses the ASCII form of the text with strtoll. Empty text gives 0, and so does text with no
    // leading digits. For example, "400" in the flags column gives 0x400.
    auto number = [&](std::int32_t base) {
        std::string s = AsciiOf(text);
        return s.empty() ? 0 : std::int64_t(std::strtoll(s.c_str(), nullptr, base));
    };
    switch (column) {
    case kColType: row.type = AsciiOf(text); break;
    case kColFormId: row.formId = AsciiOf(text); break;
    case kColEditorId: row.editorId = WideToCodePage(WideText(text), 0); break;
    case kColName: row.name = text; break;
    case kColEnglish: row.english = text; break;
    case kColInfo1: row.info1 = text; break;
    case kColInfo2: row.info2 = text; break;
    case kColFlags: row.flags = std::uint32_t(number(16)); break;
    case kColNum: row.num = std::int32_t(number(10)); break;
    case kColCache: row.cache = std::int32_t(number(10)); break;
    default: break;
    }
}

// A linear search, so the types keep the order in which they were first seen, which is the order
// the tabs get. An unknown type is appended with add as its count.
void CountRecordType(std::vector<TypeCount>& counts, std::string_view type, std::int32_t add)
{
    for (TypeCount& c : counts)
        if (c.type == type) {
            c.count += add;
            return;
        }
    counts.push_back({std::string(type), add});
}

// Overlays the index on the front of the hex FormID. For example, "05" with 01000800 gives
// 05000800. An index as long as the hex is returned alone.
std::string LoadOrderFormIdText(std::string_view indexText, std::uint32_t formId)
{
    std::string h = FormatFormIdHex(formId);
    if (indexText.size() >= h.size())
        return std::string(indexText);
    return std::string(indexText) + h.substr(indexText.size());
}

std::string OwnerIndexText(std::uint32_t formId, const std::vector<std::string>& masterIndexes,
                           std::string_view ownIndex)
{
    // A top byte below the master count picks that master's index, and any other value means the
    // plug-in itself. For example, with one master, 0x00xxxxxx uses masters[0] and 0x01xxxxxx uses
    // ownIndex.
    std::size_t top = formId >> 24;
    return top < masterIndexes.size() ? masterIndexes[top] : std::string(ownIndex);
}

std::vector<std::string> MasterLoadOrderIndexes(const std::vector<std::string>& masters, std::string_view gameId,
                                                const std::vector<LoadOrderPair>& loadOrder)
{
    // The game's own master, the lowered game id plus .esm, is always 00. The other masters take
    // the index of the first load-order entry with the same lowered name, or "--" when there is
    // none.
    std::string gameMaster = LowerArchiveText(gameId) + ".esm";
    std::vector<std::string> out;
    out.reserve(masters.size());
    for (const std::string& master : masters) {
        std::string name = LowerArchiveText(master);
        std::string index = "--";
        if (name == gameMaster) {
            index = "00";
        } else {
            for (const LoadOrderPair& e : loadOrder)
                if (LowerArchiveText(e.name) == name) {
                    index = e.index;
                    break;
                }
        }
        out.push_back(std::move(index));
    }
    return out;
}

// Splits on CRLF and drops empty pieces. For example, "A.esm\r\n\r\nB.esm\r\n" gives {A.esm,
// B.esm}, and text without CRLF gives one name.
std::vector<std::string> SplitMasterNames(std::string_view masters)
{
    std::vector<std::string> out;
    while (!masters.empty()) {
        std::size_t end = masters.find("\r\n");
        std::string_view name = masters.substr(0, end);
        if (!name.empty())
            out.emplace_back(name);
        if (end == std::string_view::npos)
            break;
        masters.remove_prefix(end + 2);
    }
    return out;
}

std::int32_t GameCodeOfId(std::string_view gameId)
{
    static constexpr std::pair<std::string_view, std::int32_t> kCodes[] = {
        {"Fallout4", kGameFallout4}, {"Skyrim", kGameSkyrim},     {"FalloutNV", kGameFalloutNV},
        {"Fallout3", kGameFallout3}, {"Oblivion", kGameOblivion},
    };
    // The comparison is exact and case-sensitive, and an unknown id gives kGameNone.
    for (auto [id, code] : kCodes)
        if (id == gameId)
            return code;
    return kGameNone;
}

std::int64_t CountListedRecords(const PluginCache& cache, const std::vector<std::string>& filter)
{
    // Counts only records of listed groups. The ACHR rows that BuildCacheRows adds for an NPC_
    // group are not counted through that group.
    std::int64_t n = 0;
    for (std::int32_t g = 1; g <= cache.GroupCount(); ++g)
        if (InFilter(filter, cache.Group(g).Name()))
            n += cache.GroupRecordCount(g);
    return n;
}

bool BuildCacheRows(const RowFillInput& in, std::vector<TypeCount>& counts, const RecordRowSink& sink)
{
    // A cache index outside 1..size makes no rows but reports true, so the caller goes on. False
    // only ever means that the sink stopped the walk.
    if (in.cacheIndex < 1 || in.cacheIndex > std::int32_t(gPluginCaches.size()))
        return true;
    const PluginCache& cache = gPluginCaches[std::size_t(in.cacheIndex - 1)];
    for (std::int32_t g = 1; g <= cache.GroupCount(); ++g) {
        const RecordGroup& group = cache.Group(g);
        if (!InFilter(in.filter, group.Name()))
            continue;
        for (std::int32_t r = 1; r <= group.RecordCount(); ++r) {
            const PluginRecord& record = group.At(r);
            CountRecordType(counts, record.Type());
            if (!sink(ItemRow(record, r, in, cache)))
                return false;
        }
        // After each listed NPC_ group, every CELL group of the cache is searched for placed
        // actors. One BaseNpcLookup serves all of them, so the NPC index is built once per NPC_
        // group.
        if (group.Name() != "NPC_")
            continue;
        BaseNpcLookup bases(in.cacheIndex);
        for (std::int32_t c = 1; c <= cache.GroupCount(); ++c) {
            const RecordGroup& cells = cache.Group(c);
            if (cells.Name() != "CELL")
                continue;
            for (std::int32_t j = 1; j <= cells.RecordCount(); ++j) {
                const PluginRecord& record = cells.At(j);
                if (record.Type() != "ACHR")
                    continue;
                // Placed actors are counted under ACHR and so get their own tab, even when ACHR is
                // not in the filter.
                CountRecordType(counts, "ACHR");
                if (!sink(PlacedRow(record, j, in, bases)))
                    return false;
            }
        }
    }
    return true;
}
