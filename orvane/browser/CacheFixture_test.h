// Test helpers: plug-in caches made in memory, records with the subrecords a test names.
#pragma once

#include "gamedata/plugin/PluginCache.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cache_fixture {

// Packs up to four characters low byte first, so "EDID" has 'E' in the low byte; shorter text
// leaves the high bytes 0.
inline std::uint32_t Sig(std::string_view s)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && i < s.size(); ++i)
        v |= std::uint32_t(std::uint8_t(s[i])) << (8 * i);
    return v;
}

// Adds the terminating zero byte that the string subrecords carry.
inline std::vector<std::uint8_t> Z(std::string_view text)
{
    std::vector<std::uint8_t> b(text.begin(), text.end());
    b.push_back(0);
    return b;
}

inline std::vector<std::uint8_t> U32(std::uint32_t v)
{
    // Little-endian, the same byte order Sig uses.
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

struct Sub {
    std::string signature;
    std::vector<std::uint8_t> data;
};

inline PluginRecord Rec(std::string_view type, std::uint32_t formId, std::initializer_list<Sub> subs,
                        std::uint32_t flags = 0)
{
    PluginRecord r;
    r.SetType(type);
    r.SetFormId(formId);
    r.Flags(flags);
    // Positions start at 1 and each step adds the data size plus 6: a 3-byte EDID at 1 puts the
    // next subrecord at 10.
    std::int32_t pos = 1;
    for (const Sub& s : subs) {
        r.AddSubrecord(std::int32_t(Sig(s.signature)), pos, std::int32_t(s.data.size()), s.data);
        pos += std::int32_t(s.data.size()) + 6;
    }
    return r;
}

// An item with EDID and (when given) FULL.
inline PluginRecord Item(std::string_view type, std::uint32_t formId, std::string_view edid, std::string_view name,
                         std::uint32_t flags = 0)
{
    // An empty name means no FULL subrecord at all, not an empty one.
    if (name.empty())
        return Rec(type, formId, {{"EDID", Z(edid)}}, flags);
    return Rec(type, formId, {{"EDID", Z(edid)}, {"FULL", Z(name)}}, flags);
}

struct CacheSpec {
    std::string path;
    std::vector<std::string> masters;
    std::uint32_t headerFlags = 0;
    std::vector<std::pair<std::string, std::vector<PluginRecord>>> groups{};
    StringTable table1{};
    StringTable table2{};
};

// Appends the cache to gPluginCaches; its 1-based index.
inline std::int32_t AddCache(const CacheSpec& spec)
{
    PluginHeader h;
    h.flags = spec.headerFlags;
    // Each master name is followed by CRLF, including the last.
    for (const std::string& m : spec.masters)
        h.masters += m + "\r\n";
    PluginCache cache;
    cache.Open(spec.path, h, FileStamp{true, 100, 1});
    for (const auto& [type, records] : spec.groups)
        cache.AddGroup(type, 1, records);
    cache.SetStringTables(spec.table1, spec.table2);
    gPluginCaches.push_back(std::move(cache));
    return std::int32_t(gPluginCaches.size());
}

inline StringEntry Str(std::uint32_t id, std::string_view text)
{
    // The text is stored without a terminating zero, unlike Z.
    return {id, std::vector<std::uint8_t>(text.begin(), text.end())};
}

} // namespace cache_fixture
