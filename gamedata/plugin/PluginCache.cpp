/*
 * Keeps the in-memory copies of scanned plug-ins: each PluginCache holds a plug-in's header, its
 * disk stamp, its two string tables and its record groups, and gPluginCaches lists them all.
 * Indexes of caches, groups and records given out here are 1-based, with 0 meaning not found.
 * Callers find or add a cache by path, fill it with Open, SetStringTables and AddGroup, then look
 * records up by group name or by form id, following a form id into the master plug-in whose cache
 * it names.
 */
#include "PluginCache.h"

#include "gamedata/archive/ArchiveText.h"
#include "PluginReader.h"
#include "RecordSignatures.h"

#include "core/text/CodePage.h"
#include "core/files/PathHelpers.h"
#include "core/text/WideText.h"

#include <algorithm>

// A deque, so adding a cache never moves existing ones and references to them stay valid.
std::deque<PluginCache> gPluginCaches;

std::int32_t RecordGroup::GetRecords(std::vector<PluginRecord>& out) const
{
    // Copies item by item out of the chunked store into a flat vector the caller owns; out is
    // cleared first so earlier contents never mix in.
    out.clear();
    out.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i)
        out.push_back(records_[i]);
    return RecordCount();
}

void RecordGroup::SetRecords(const std::vector<PluginRecord>& records)
{
    records_.clear();
    for (const PluginRecord& r : records)
        records_.push_back(r);
}

std::int32_t RecordGroup::FindRecordSubrecord(std::int32_t i, std::string_view signature) const
{
    return At(i).FindSubrecord(signature, 1);
}

std::vector<std::uint8_t> RecordGroup::RecordSubrecordData(std::int32_t i, std::int32_t entry) const
{
    return At(i).SubrecordData(entry);
}

void PluginCache::Clear()
{
    loaded_ = false;
    path_.clear();
    // loaded_ = false is what makes NeedsScan report true for this cache again.
    stamp_.size = 0;
    groups_.clear();
}

void PluginCache::Open(std::string_view path, const PluginHeader& header, const FileStamp& now)
{
    path_ = path;
    stamp_ = now;
    header_ = header;
    // recordTypes is a "|"-joined list; TypeIndex searches these pieces.
    types_ = SplitText(header.recordTypes, "|");
    loaded_ = true;
}

void PluginCache::SetStringTables(StringTable table1, StringTable table2)
{
    table1_ = std::move(table1);
    table2_ = std::move(table2);
}

bool PluginCache::ChangedOnDisk(const FileStamp& now) const
{
    // Any difference in existence, write time or size counts as a change; contents are not
    // compared.
    return now.exists != stamp_.exists || now.writeTime != stamp_.writeTime || now.size != stamp_.size;
}

bool PluginCache::ChangedOnDisk() const
{
    return ChangedOnDisk(DefaultPluginReaderHost().StatFile(path_));
}

std::int32_t PluginCache::AddGroup(std::string_view type, std::int64_t offset, const std::vector<PluginRecord>& records)
{
    ChunkedVector<PluginRecord> list;
    for (const PluginRecord& r : records)
        list.push_back(r);
    return AddGroup(type, offset, std::move(list));
}

std::int32_t PluginCache::AddGroup(std::string_view type, std::int64_t offset, ChunkedVector<PluginRecord> records)
{
    RecordGroup& g = groups_.emplace_back();
    g.SetName(type);
    g.SetOffset(offset);
    g.SetRecords(std::move(records));
    // Groups are only appended, so the count is the new group's 1-based index.
    return GroupCount();
}

std::int32_t PluginCache::GetGroupByName(std::string_view type, RecordGroup& out) const
{
    std::int32_t i = GroupIndexByName(type);
    // out is written only on a match; on 0 it is left untouched, so callers must check the result.
    if (i > 0)
        out = Group(i);
    return i;
}

std::int32_t PluginCache::GroupIndexByOffset(std::int64_t offset) const
{
    // Linear search: with duplicate offsets the first group added wins.
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].GetOffset() == offset)
            return std::int32_t(i + 1);
    return 0;
}

std::int32_t PluginCache::GroupIndexByName(std::string_view type) const
{
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].Name() == type)
            return std::int32_t(i + 1);
    return 0;
}

std::int32_t PluginCache::TypeIndex(std::string_view type) const
{
    return IndexOfText(types_, type);
}

bool PluginCache::NeedsScan(const std::vector<std::string>& types) const
{
    if (!loaded_)
        return true;
    for (const std::string& t : types)
        if (GroupIndexByName(t) == 0 && TypeIndex(t) > 0)
            return true;
    return false;
}

bool PluginCache::GetGroupRecord(std::string_view type, std::int32_t j, PluginRecord& out) const
{
    std::int32_t i = GroupIndexByName(type);
    // j is 1-based: 0, negatives and values past the count return false without touching out.
    if (i == 0 || j < 1 || j > Group(i).RecordCount())
        return false;
    out = Group(i).GetRecord(j);
    return true;
}

std::int32_t PluginCache::GroupRecordCountByName(std::string_view type) const
{
    std::int32_t i = GroupIndexByName(type);
    return i > 0 ? Group(i).RecordCount() : 0;
}

const std::vector<std::uint8_t>* PluginCache::FindStringText(std::uint32_t id, std::int32_t choice,
                                                              const PluginReader& game) const
{
    // Choice 1 searches only table1_, 2 only table2_, any other value both in that order; the
    // game's strings are asked last, with the same choice.
    if (choice != 2)
        if (const auto* text = FindString(table1_, id))
            return text;
    if (choice != 1)
        if (const auto* text = FindString(table2_, id))
            return text;
    return game.FindGameString(id, choice);
}

const std::vector<std::uint8_t>* PluginCache::FindStringText(std::uint32_t id, std::int32_t choice) const
{
    return FindStringText(id, choice, gPluginReader);
}

std::vector<std::uint8_t> PluginCache::LookupString(std::uint32_t id, std::int32_t choice,
                                                    const PluginReader& game) const
{
    if (const auto* text = FindStringText(id, choice, game))
        return *text;
    // A miss still gives text, "FULL:" followed by the id in hex, so the caller always gets bytes
    // to show.
    std::string text = "FULL:" + FormatFormIdHex(id);
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> PluginCache::LookupString(std::uint32_t id, std::int32_t choice) const
{
    return LookupString(id, choice, gPluginReader);
}

std::int32_t FindOrAddPluginCache(std::string_view path, bool clearIfChanged, bool addIfMissing,
                                  PluginReaderHost& host)
{
    // Paths are compared case-folded, so a change of case alone never adds a second cache.
    std::string wanted = LowerArchiveText(path);
    for (std::size_t i = 0; i < gPluginCaches.size(); ++i) {
        PluginCache& cache = gPluginCaches[i];
        if (LowerArchiveText(cache.GetPath()) != wanted)
            continue;
        // Clear also empties the path, so the caller must Open the returned index again before a
        // later search by this path can find it.
        if (clearIfChanged && cache.ChangedOnDisk(host.StatFile(cache.GetPath())))
            cache.Clear();
        return std::int32_t(i + 1);
    }
    if (!addIfMissing)
        return 0;
    // The added cache has no path and is not loaded until Open is called on it.
    gPluginCaches.emplace_back();
    return std::int32_t(gPluginCaches.size());
}

namespace {

bool FindInCache(const PluginCache& cache, std::string_view type, std::uint32_t formId, PluginRecord& out)
{
    // Every group with this name is searched in order, not just the first, each record linearly.
    for (std::int32_t i = 1; i <= cache.GroupCount(); ++i) {
        const RecordGroup& g = cache.Group(i);
        if (g.Name() != type)
            continue;
        for (std::int32_t j = 1; j <= g.RecordCount(); ++j)
            if (g.RecordFormId(j) == formId) {
                out = g.GetRecord(j);
                return true;
            }
    }
    return false;
}

bool ValidCacheIndex(std::int32_t c)
{
    return c >= 1 && std::size_t(c) <= gPluginCaches.size();
}

} // namespace

std::int32_t FindRecordByFormId(std::int32_t c, std::string_view type, std::uint32_t formId, PluginRecord& out)
{
    // Reduces the cache index found to 1 for found and 0 for not.
    return FindRecordCacheByFormId(c, type, formId, out) != 0 ? 1 : 0;
}

std::int32_t FindRecordCacheByFormId(std::int32_t c, std::string_view type, std::uint32_t formId, PluginRecord& out)
{
    if (!ValidCacheIndex(c))
        return 0;
    if (FindInCache(gPluginCaches[std::size_t(c - 1)], type, formId, out))
        return c;
    // Not in c itself: the form id's top byte picks one of c's masters, whose cache is searched
    // next.
    std::int32_t m = FindFormIdMasterCache(c, formId);
    if (!ValidCacheIndex(m))
        return 0;
    // The master numbers its own records after its own masters.
    const PluginCache& master = gPluginCaches[std::size_t(m - 1)];
    // Example: c lists masters A and B, and form id 0x01001234 names B; if B has 3 masters, its
    // own records carry top byte 0x03, so 0x03001234 is searched.
    const std::size_t own = std::min<std::size_t>(SplitText(master.Header().masters, "\r\n").size(), 0xFF);
    const std::uint32_t rebased = (formId & 0x00FFFFFF) | std::uint32_t(own) << 24;
    return FindInCache(master, type, rebased, out) ? m : 0;
}

std::int32_t FindFormIdMasterCache(std::int32_t c, std::uint32_t formId)
{
    if (!ValidCacheIndex(c))
        return 0;
    std::vector<std::string> masters = SplitText(gPluginCaches[std::size_t(c - 1)].Header().masters, "\r\n");
    // Top byte 0 picks the first master line; with 2 masters, top byte 2 (the plug-in's own
    // records) gives k = 3 and returns 0.
    std::size_t k = (formId >> 24 & 0xFF) + 1;
    if (k > masters.size())
        return 0;
    // Masters are matched by file name only, case-folded, against each cache's path; the first
    // match wins.
    std::string master = LowerArchiveText(masters[k - 1]);
    for (std::size_t i = 0; i < gPluginCaches.size(); ++i)
        if (LowerArchiveText(FileNameOfPath(gPluginCaches[i].GetPath())) == master)
            return std::int32_t(i + 1);
    return 0;
}
