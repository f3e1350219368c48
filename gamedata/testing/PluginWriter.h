// Writes plug-in files and STRINGS tables for tests, fuzz seeds and benchmarks: both record
// header widths, nested groups, compressed records, cells with placed references, localized
// plug-ins, and the damaged shapes a reader must survive.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <zlib.h>

namespace plugin_writer {

using Bytes = std::vector<std::uint8_t>;

inline void PutU16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

inline void PutU32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

inline void PutText(Bytes& b, std::string_view s)
{
    b.insert(b.end(), s.begin(), s.end());
}

inline void PatchU32(Bytes& b, std::size_t offset, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(offset + std::size_t(i)) = std::uint8_t(v >> (8 * i));
}

inline std::uint32_t Sig(std::string_view s)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && i < s.size(); ++i)
        v |= std::uint32_t(std::uint8_t(s[i])) << (8 * i);
    return v;
}

inline Bytes Cat(std::initializer_list<std::span<const std::uint8_t>> parts)
{
    Bytes out;
    for (auto p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes U32Bytes(std::uint32_t v)
{
    Bytes b;
    PutU32(b, v);
    return b;
}

// Signature, u16 size, data.
inline Bytes Sub(std::string_view sig, std::span<const std::uint8_t> data)
{
    Bytes b;
    PutText(b, sig.substr(0, 4));
    PutU16(b, std::uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A subrecord holding a zero-terminated text.
inline Bytes SubZ(std::string_view sig, std::string_view text)
{
    Bytes data(text.begin(), text.end());
    data.push_back(0);
    return Sub(sig, data);
}

inline Bytes SubU32(std::string_view sig, std::uint32_t v)
{
    return Sub(sig, U32Bytes(v));
}

// u32 unpacked size followed by the zlib stream (the stored form of a compressed record).
inline Bytes Compress(std::span<const std::uint8_t> data, int level = 6)
{
    uLongf room = compressBound(uLong(data.size()));
    Bytes out(4 + room);
    PatchU32(out, 0, std::uint32_t(data.size()));
    if (compress2(out.data() + 4, &room, data.data(), uLong(data.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(4 + room);
    return out;
}

struct Layout {
    bool shortHeaders = false;  // 20-byte record and group headers (Oblivion)
    std::uint32_t HeaderSize() const { return shortHeaders ? 20 : 24; }
};

// A record; with compress, the data is stored zlib-compressed and the flag 0x40000 is set.
inline Bytes Record(Layout l, std::string_view type, std::uint32_t formId, std::span<const std::uint8_t> data,
                    std::uint32_t flags = 0, bool compress = false)
{
    Bytes stored = compress ? Compress(data) : Bytes(data.begin(), data.end());
    if (compress)
        flags |= 0x40000;
    Bytes b;
    PutText(b, type.substr(0, 4));
    PutU32(b, std::uint32_t(stored.size()));
    PutU32(b, flags);
    PutU32(b, formId);
    PutU32(b, 0x00112233);  // version control
    if (!l.shortHeaders)
        PutU32(b, 0x0000002C);
    b.insert(b.end(), stored.begin(), stored.end());
    return b;
}

// A group: "GRUP", size with header, label, group type, stamp (and 4 more bytes when long).
inline Bytes Group(Layout l, std::uint32_t label, std::uint32_t groupType, std::span<const std::uint8_t> contents)
{
    Bytes b;
    PutText(b, "GRUP");
    PutU32(b, std::uint32_t(contents.size() + l.HeaderSize()));
    PutU32(b, label);
    PutU32(b, groupType);
    PutU32(b, 0);
    if (!l.shortHeaders)
        PutU32(b, 0);
    b.insert(b.end(), contents.begin(), contents.end());
    return b;
}

inline Bytes TopGroup(Layout l, std::string_view type, std::span<const std::uint8_t> contents)
{
    return Group(l, Sig(type), 0, contents);
}

struct HeaderSpec {
    std::uint32_t flags = 0;
    float version = 0.94f;
    std::string author;
    std::string description;
    std::vector<std::string> masters;
    Bytes extra;  // further subrecords, appended as they are
};

inline Bytes HeaderRecord(Layout l, const HeaderSpec& h)
{
    Bytes hedr(12, 0);
    std::uint32_t v;
    std::memcpy(&v, &h.version, 4);
    PatchU32(hedr, 0, v);
    PatchU32(hedr, 8, 0x800);  // next object id
    Bytes data = Sub("HEDR", hedr);
    if (!h.author.empty()) {
        Bytes s = SubZ("CNAM", h.author);
        data.insert(data.end(), s.begin(), s.end());
    }
    if (!h.description.empty()) {
        Bytes s = SubZ("SNAM", h.description);
        data.insert(data.end(), s.begin(), s.end());
    }
    for (const std::string& m : h.masters) {
        Bytes s = Cat({SubZ("MAST", m), Sub("DATA", Bytes(8, 0))});
        data.insert(data.end(), s.begin(), s.end());
    }
    data.insert(data.end(), h.extra.begin(), h.extra.end());
    return Record(l, "TES4", 0, data, h.flags);
}

// An item record: EDID, FULL (text, or a 4-byte string id when localized), DATA.
inline Bytes ItemData(std::string_view editorId, std::string_view name, std::uint32_t value)
{
    Bytes data(8, 0);
    PatchU32(data, 0, value);
    return Cat({SubZ("EDID", editorId), SubZ("FULL", name), Sub("DATA", data)});
}

inline Bytes LocalizedItemData(std::string_view editorId, std::uint32_t nameId, std::uint32_t value)
{
    Bytes data(8, 0);
    PatchU32(data, 0, value);
    return Cat({SubZ("EDID", editorId), SubU32("FULL", nameId), Sub("DATA", data)});
}

struct Placed {
    std::string type;  // "ACHR" or "REFR"
    std::uint32_t formId = 0;
    std::uint32_t baseId = 0;
};

// A top-level CELL group: block (type 2) > sub-block (type 3) > CELL record, then its
// children group (type 6) with persistent (8) and temporary (9) groups of placed references.
inline Bytes CellGroup(Layout l, std::uint32_t cellFormId, const std::vector<Placed>& persistent,
                       const std::vector<Placed>& temporary)
{
    auto refs = [&](const std::vector<Placed>& list) {
        Bytes out;
        for (const Placed& p : list) {
            Bytes data = Cat({SubZ("EDID", "Ref" + std::to_string(p.formId)), SubU32("NAME", p.baseId),
                              Sub("DATA", Bytes(24, 0))});
            Bytes r = Record(l, p.type, p.formId, data);
            out.insert(out.end(), r.begin(), r.end());
        }
        return out;
    };
    Bytes cell = Record(l, "CELL", cellFormId, Cat({SubZ("EDID", "TestCell"), Sub("DATA", Bytes(2, 1))}));
    Bytes children = Group(l, cellFormId, 6,
                           Cat({Group(l, cellFormId, 8, refs(persistent)), Group(l, cellFormId, 9, refs(temporary))}));
    Bytes subBlock = Group(l, 0, 3, Cat({cell, children}));
    Bytes block = Group(l, 0, 2, subBlock);
    return TopGroup(l, "CELL", block);
}

inline Bytes Plugin(Layout l, const HeaderSpec& h, std::initializer_list<std::span<const std::uint8_t>> groups)
{
    Bytes out = HeaderRecord(l, h);
    for (auto g : groups)
        out.insert(out.end(), g.begin(), g.end());
    return out;
}

enum class StringsKind { Zero, LengthPrefixed };  // .STRINGS; .DLSTRINGS and .ILSTRINGS

inline Bytes StringsFile(const std::vector<std::pair<std::uint32_t, std::string>>& entries,
                         StringsKind kind = StringsKind::Zero)
{
    Bytes dir, data;
    for (const auto& [id, text] : entries) {
        PutU32(dir, id);
        PutU32(dir, std::uint32_t(data.size()));
        if (kind == StringsKind::LengthPrefixed)
            PutU32(data, std::uint32_t(text.size() + 1));
        PutText(data, text);
        data.push_back(0);
    }
    Bytes out;
    PutU32(out, std::uint32_t(entries.size()));
    PutU32(out, std::uint32_t(data.size()));
    out.insert(out.end(), dir.begin(), dir.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A small plug-in of each header width with every common shape: nested groups, a
// compressed record, a cell with placed references.
inline Bytes SamplePlugin(Layout l)
{
    HeaderSpec h;
    h.flags = 0x1;
    h.author = "Tester";
    h.description = "Sample";
    h.masters = {"Skyrim.esm", "Update.esm"};
    Bytes armo = Cat({Record(l, "ARMO", 0x01000801, ItemData("ArmorA", "Armor A", 10)),
                      Record(l, "ARMO", 0x01000802, ItemData("ArmorB", "Armor B", 20), 0, true)});
    Bytes weap = Record(l, "WEAP", 0x01000803, ItemData("Sword", "Sword", 30));
    Bytes npc = Record(l, "NPC_", 0x01000804, Cat({SubZ("EDID", "Guard"), Sub("ACBS", Bytes{0x01, 0x80, 0, 0})}));
    return Plugin(l, h,
                  {TopGroup(l, "ARMO", armo), TopGroup(l, "WEAP", weap), TopGroup(l, "NPC_", npc),
                   CellGroup(l, 0x01000900, {{"ACHR", 0x01000901, 0x01000804}},
                             {{"REFR", 0x01000902, 0x01000801}, {"ACHR", 0x01000903, 0x01000804}})});
}

} // namespace plugin_writer
