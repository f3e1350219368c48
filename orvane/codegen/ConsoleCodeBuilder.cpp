/*
 * Turns record types into console codes. A built-in table of twelve entries maps comma-joined
 * record types to up to thirteen command words, one per command bit. Construct fills the
 * vocabulary; EntryOfType finds a type's entry, ChosenSlot picks the first command the caller's
 * mask allows, and ComposeCode joins word, argument and amount. BuildCodesForType walks the global
 * plug-in caches of the files given to SetScannedFiles and composes a code for each wanted record.
 * It writes each FormID with the load-order index of its owner and groups the lines under one
 * header per owning file.
 */
#include "orvane/codegen/ConsoleCodeBuilder.h"

#include "orvane/codegen/CodeText.h"

#include "gamedata/archive/ArchiveText.h"
#include "core/text/CodePage.h"
#include "gamedata/plugin/PluginCache.h"

#include <algorithm>

// The shared builder; its lookups find no type until Construct has run.
ConsoleCodeBuilder gConsoleCodeBuilder;

namespace {

// One row of the built-in table, which Construct turns into a ConsoleVocabularyEntry.
struct VocabularySeed {
    const char* types;
    std::array<const char*, kWordSlots> words;  // verbs without their blank; nullptr = none
};

// Slots: Add, Equip, Remove, Placeatme, SetAV, SetAC, Modpcs, Modpca, ForceAV, MoveTo,
// SetEssential, Unequip, Prid.
constexpr VocabularySeed kVocabulary[] = {
    {"ARMO,CLOT,WEAP,AMMO,LIGH",
     {"additem", "equipitem", "removeitem", "placeatme", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      "unequipitem", nullptr}},
    {"SLGM,BOOK,MISC,KEYM,INGR,ALCH,SCRL",
     {"additem", nullptr, "removeitem", "placeatme", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr}},
    {"SPEL",
     {"addspell", "equipspell", "removespell", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      "unequipspell", nullptr}},
    {"SHOU",
     {"addshout", "equipshout", "removeshout", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      "unequipshout", nullptr}},
    {"LVLN,CONT,FLOR",
     {nullptr, nullptr, nullptr, "placeatme", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr}},
    {"NPC_",
     {nullptr, nullptr, nullptr, "placeatme", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "setessential",
      nullptr, nullptr}},
    {"PERK",
     {"addperk", nullptr, "removeperk", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr}},
    {"MUSC",
     {"addmusic", nullptr, "removemusic", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr}},
    {"SKIL",
     {nullptr, nullptr, nullptr, nullptr, nullptr, "setac", "modpcs", nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr}},
    {"AVIF",
     {nullptr, nullptr, nullptr, nullptr, "setav", nullptr, nullptr, "modpca", "forceav", nullptr, nullptr, nullptr,
      nullptr}},
    {"WOOP",
     {"teachword", "unlockword", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr}},
    {"ACHR",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "moveto", nullptr, nullptr,
      "prid"}},
};

// Commands whose argument is the editor ID less a prefix ("AV" or "Skill"), with amount 100.
std::size_t ActorValuePrefix(std::uint32_t bit)
{
    // Returns how many leading editor-ID characters to cut: 2 for the actor-value commands, 5 for
    // the skill ones, and 0 when the command takes a FormID. The cut goes by length only, with no
    // check of the prefix, so "SkillBlock" gives "Block".
    switch (bit) {
    case kCmdSetAV:
    case kCmdModpca:
    case kCmdForceAV: return 2;
    case kCmdSetAC:
    case kCmdModpcs: return 5;
    default: return 0;
    }
}

// The amount by record type; the caller's mask (not the chosen command) decides, as the
// code files written so far rely on.
std::string AmountOf(std::string_view type, std::int64_t mask, const std::string& pending)
{
    // A type matches only as a whole list element, so "ARM" is not found in "ARMO,...".
    auto in = [&](std::string_view list) { return ConsoleCodeBuilder::PositionInList(type, list, ',') > 0; };
    // The mask is compared whole, so only a mask that is exactly the equip or unequip bit drops
    // the count. A default mask that chooses additem keeps " 1".
    if (in("ARMO,CLOT,WEAP,BOOK,KEYM,LIGH")) {
        // equipitem and unequipitem read a number after the item as a lock flag, not a count.
        return mask == kCmdEquip || mask == kCmdUnequip ? "" : " 1";
    }
    if (in("SLGM,MISC,INGR,ALCH,SCRL"))
        return " 10";
    // Ammunition keeps 100 even for equipitem, since only the type is looked at here.
    if (type == "AMMO")
        return " 100";
    // Spells take the argument left unless the mask is unequip alone.
    if (type == "SPEL")
        return mask == kCmdUnequip ? "" : " left";
    if (in("NPC_,LVLN,CONT,FLOR"))
        return " 1";
    // SHOU, PERK, MUSC, WOOP, ACHR, SKIL and AVIF fall back to pending: " 100" for actor-value
    // codes, otherwise empty.
    return pending;
}

std::uint32_t U32At(std::span<const std::uint8_t> b)
{
    // Reads the first four bytes as a little-endian 32-bit value; the caller passes exactly four.
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

} // namespace

void ConsoleCodeBuilder::Construct()
{
    // A filled vocabulary means Construct already ran; returning here keeps the entries from being
    // added twice.
    if (!vocabulary_.empty())
        return;
    for (const VocabularySeed& seed : kVocabulary) {
        std::array<std::string, kWordSlots> words;
        for (std::size_t k = 0; k < kWordSlots; ++k)
            if (seed.words[k])
                words[k] = std::string(seed.words[k]) + " ";
        AddVocabularyEntry(seed.types, words);
    }
}

void ConsoleCodeBuilder::Destroy()
{
    // After this, every type lookup fails until Construct runs again.
    vocabulary_.clear();
    scannedFiles_.clear();
}

void ConsoleCodeBuilder::AddVocabularyEntry(std::string_view types, const std::array<std::string, kWordSlots>& words)
{
    vocabulary_.push_back({std::string(types), words});
}

const ConsoleVocabularyEntry* ConsoleCodeBuilder::EntryOfType(std::string_view type) const
{
    // Returns the first entry whose list holds the type exactly. Matching is case-sensitive and
    // the empty type never matches, so "armo" and "" both give null.
    for (const ConsoleVocabularyEntry& e : vocabulary_)
        if (!type.empty() && PositionInList(type, e.types, ',') > 0)
            return &e;
    return nullptr;
}

std::uint32_t ConsoleCodeBuilder::CommandMaskOfType(std::string_view type) const
{
    const ConsoleVocabularyEntry* e = EntryOfType(type);
    std::uint32_t mask = 0;
    // Each slot that has a word adds its bit. ARMO has add, equip, remove, placeatme and unequip,
    // giving 0x1|0x2|0x4|0x8|0x800 = 0x80F; an unknown type gives 0.
    for (std::size_t k = 0; e && k < kWordSlots; ++k)
        if (!e->words[k].empty())
            mask |= kSlotBits[k];
    return mask;
}

std::int32_t ConsoleCodeBuilder::TypesForCommands(std::int64_t mask, std::vector<std::string>& out) const
{
    // The default type mask lacks the unequip bit 0x800.
    if (mask <= 0)
        mask = DefaultTypeCommandMask;
    out.clear();
    for (const ConsoleVocabularyEntry& e : vocabulary_) {
        bool takes = false;
        for (std::size_t k = 0; k < kWordSlots && !takes; ++k)
            takes = kSlotBits[k] != kCmdUnequip && (mask & kSlotBits[k]) != 0 && !e.words[k].empty();
        if (!takes)
            continue;
        // Splits the entry's list at commas and appends each type, so the output follows
        // vocabulary order. The count returned is out.size(), for example 24 under the default
        // mask.
        std::string_view list = e.types;
        while (true) {
            std::size_t comma = list.find(',');
            out.emplace_back(list.substr(0, comma));
            if (comma == std::string_view::npos)
                break;
            list.remove_prefix(comma + 1);
        }
    }
    return std::int32_t(out.size());
}

std::optional<std::size_t> ConsoleCodeBuilder::ChosenSlot(const ConsoleVocabularyEntry& e, std::int64_t mask)
{
    // Slot order sets the priority: under the default mask WEAP gets additem rather than
    // equipitem, and CONT, whose only word is placeatme, gets that.
    for (std::size_t k = 0; k < kWordSlots; ++k)
        if ((mask & kSlotBits[k]) != 0 && !e.words[k].empty())
            return k;
    return std::nullopt;
}

bool ConsoleCodeBuilder::CodeTakesEditorId(std::string_view type, std::int64_t mask) const
{
    const ConsoleVocabularyEntry* e = EntryOfType(type);
    std::optional<std::size_t> k = e ? ChosenSlot(*e, mask) : std::nullopt;
    // Only the actor-value and skill commands take the editor ID; for the others, the FormID text
    // is the argument.
    return k && ActorValuePrefix(kSlotBits[*k]) != 0;
}

bool ConsoleCodeBuilder::ComposeCode(std::string_view type, std::string_view formIdText, std::string_view editorId,
                                     std::int64_t mask, bool player, std::string& code, CodeParts* parts) const
{
    const ConsoleVocabularyEntry* e = EntryOfType(type);
    // With no entry the result is false, and code and parts stay as they were.
    if (!e)
        return false;
    CodeParts p{"", std::string(formIdText), ""};
    std::string pending;
    if (std::optional<std::size_t> k = ChosenSlot(*e, mask)) {
        p.word = e->words[*k];
        if (std::size_t cut = ActorValuePrefix(kSlotBits[*k])) {
            // The editor ID less its prefix replaces the FormID. An ID no longer than the prefix,
            // such as "AV", leaves an empty argument and a code like "setav  100".
            p.argument = editorId.size() > cut ? std::string(editorId.substr(cut)) : std::string();
            pending = " 100";
        }
    }
    // The word is empty only when no allowed slot has a word, and then false returns before any
    // output is written.
    if (p.word.empty())
        return false;
    // AmountOf overrides pending for the types it lists, while AVIF and SKIL keep " 100". For
    // example, AVIF with "AVHealth", kCmdSetAV and player gives "player.setav " + "Health" + "
    // 100".
    p.amount = AmountOf(type, mask, pending);
    if (player)
        p.word = "player." + p.word;
    code = p.word + p.argument + p.amount;
    // When parts is given, it receives the pieces with the player prefix already on the word.
    if (parts)
        *parts = std::move(p);
    return true;
}

std::string ConsoleCodeBuilder::LoadOrderIndexOf(const std::vector<LoadOrderPair>& pairs, std::string_view name)
{
    // Both sides are lowered, so "my mod.ESP" finds "My Mod.esp". The first match wins, and a
    // missing file gives "--".
    std::string wanted = LowerArchiveText(name);
    for (const LoadOrderPair& p : pairs)
        if (LowerArchiveText(p.name) == wanted)
            return p.index;
    return "--";
}

std::int32_t ConsoleCodeBuilder::PositionInList(std::string_view word, std::string_view list, char separator)
{
    // Positions are 1-based so that 0 can mean absent: "BOOK" in "SLGM,BOOK,MISC" is 2, and "BOO"
    // matches nothing.
    std::int32_t position = 1;
    while (true) {
        std::size_t end = list.find(separator);
        if (list.substr(0, end) == word)
            return position;
        if (end == std::string_view::npos)
            return 0;
        list.remove_prefix(end + 1);
        ++position;
    }
}

std::vector<std::uint8_t> ConsoleCodeBuilder::RecordDisplayName(std::int32_t cacheIndex, const PluginRecord& record)
{
    // Subrecord indexes are 1-based; a result below 1 means there is no FULL and so no name.
    std::int32_t full = record.FindSubrecord("FULL");
    if (full < 1)
        return {};
    auto data = record.SubrecordView(full);
    // Four bytes in a localized cache (cacheIndex is 1-based) are a little-endian string ID,
    // looked up in that cache's strings. Anything else is returned as raw bytes, which the caller
    // cuts at the first zero.
    if (data.size() == 4 && cacheIndex >= 1 && cacheIndex <= std::int32_t(gPluginCaches.size()) &&
        gPluginCaches[std::size_t(cacheIndex - 1)].IsLocalized())
        return gPluginCaches[std::size_t(cacheIndex - 1)].LookupString(U32At(data), 0);
    return {data.begin(), data.end()};
}

WideText ConsoleCodeBuilder::BuildCodesForType(const CodeBuildOptions& options, const std::vector<LoadOrderPair>& pairs,
                                               std::vector<std::string>* unlistedOwners) const
{
    std::int64_t mask = options.mask > 0 ? options.mask : DefaultComposeCommandMask;
    std::vector<std::string> wanted;
    if (!options.typeList.empty()) {
        std::string_view list = options.typeList;
        while (true) {
            std::size_t bar = list.find('|');
            std::string_view type = list.substr(0, bar);
            // A listed type is kept only when it takes one of the masked commands, so "CONT" drops
            // out of a list under the add mask.
            if ((CommandMaskOfType(type) & mask) != 0)
                wanted.emplace_back(type);
            if (bar == std::string_view::npos)
                break;
            list.remove_prefix(bar + 1);
        }
    } else {
        TypesForCommands(mask, wanted);
    }
    auto isWanted = [&](std::string_view type) { return std::find(wanted.begin(), wanted.end(), type) != wanted.end(); };
    // Placed actors sit inside CELL groups, so those groups are walked when ACHR is wanted. The
    // CELL records themselves are then dropped per record, since CELL has no commands.
    bool actorsWanted = isWanted("ACHR");
    // The records of a group mostly share one type: its answers are kept.
    std::string lastType;
    bool lastWanted = false;
    bool lastTakesEditorId = false;
    // Besides answering, this sets lastType and lastTakesEditorId, which the composing below
    // reads, so it must run for each record before them.
    auto recordWanted = [&](std::string type) {
        if (type != lastType) {
            lastWanted = isWanted(type);
            lastTakesEditorId = lastWanted && CodeTakesEditorId(type, mask);
            lastType = std::move(type);
        }
        return lastWanted;
    };

    // Each owner's lines go into one buffer, its header first; the whole text is built once.
    std::vector<char16_t> out;
    std::string code;
    for (const std::string& path : scannedFiles_) {
        PluginReaderHost noStat;  // neither clearing nor adding asks the file system
        // Cache indexes are 1-based and 0 means the path has no cache; such a path is skipped.
        std::int32_t c = FindOrAddPluginCache(path, false, false, noStat);
        if (c == 0)
            continue;
        const PluginCache& cache = gPluginCaches[std::size_t(c - 1)];
        // Holds one buffer and one load-order index per owner name, in the cache's owner order.
        std::vector<std::string> names = FormIdOwnerFiles(cache);
        std::vector<std::string> indexes;
        for (const std::string& name : names)
            indexes.push_back(LoadOrderIndexOf(pairs, name));
        std::vector<std::vector<char16_t>> groups(names.size());

        for (std::int32_t g = 1; g <= cache.GroupCount(); ++g) {
            const RecordGroup& group = cache.Group(g);
            if (!isWanted(group.Name()) && !(group.Name() == "CELL" && actorsWanted))
                continue;
            for (std::int32_t r = 1; r <= group.RecordCount(); ++r) {
                const PluginRecord& record = group.At(r);
                if (!recordWanted(record.Type()) || (options.exclude && record.NonPlayableFlag()))
                    continue;
                // The FormID's top byte indexes the owner names, and values past the end fall to
                // the last name.
                std::size_t owner = std::min<std::size_t>(record.GetFormId() >> 24, names.size() - 1);
                // The owner's load-order index stands in the top byte: with index "03", FormID
                // 0x00000802 is written as "03000802". An unlisted owner's codes carry "--".
                std::string formId = LoadOrderFormIdText(indexes[owner], record.GetFormId());
                if (!ComposeCode(lastType, formId, lastTakesEditorId ? record.EditorId() : std::string(), mask,
                                 options.player, code))
                    continue;
                std::vector<char16_t>& lines = groups[owner];
                // A header is written only when an owner gets its first code, so owners without
                // codes leave nothing.
                if (lines.empty()) {
                    WideText header = CodePageToWideBare("#" + names[owner] + "\r\n", 0);
                    lines.assign(header.View().begin(), header.View().end());
                }
                AppendCodeWide(lines, code);
                if (options.names) {
                    std::vector<std::uint8_t> name = RecordDisplayName(c, record);
                    // The name ends at its first zero byte and is decoded in the chosen code page.
                    auto end = std::find(name.begin(), name.end(), std::uint8_t(0));
                    std::string_view text(reinterpret_cast<const char*>(name.data()), std::size_t(end - name.begin()));
                    // An empty name adds nothing, not even the blank that is written when names
                    // are off.
                    if (!text.empty()) {
                        std::u16string tail = u"   ;" + ToWideInCodePage(text, options.nameCodePage, true).Str();
                        lines.insert(lines.end(), tail.begin(), tail.end());
                    }
                } else {
                    // Without names, each code ends in one blank before CRLF, as in "additem
                    // 01000801 1 \r\n".
                    lines.push_back(u' ');
                }
                lines.push_back(u'\r');
                lines.push_back(u'\n');
            }
        }
        // Owners are joined from the last name back to the first, and the first non-empty buffer
        // is moved rather than copied.
        for (std::size_t k = names.size(); k-- > 0;) {
            if (groups[k].empty())
                continue;
            if (out.empty())
                out = std::move(groups[k]);
            else
                out.insert(out.end(), groups[k].begin(), groups[k].end());
            // An owner is reported only when it produced codes, and only once across all scanned
            // files.
            if (unlistedOwners && indexes[k] == "--" &&
                std::find(unlistedOwners->begin(), unlistedOwners->end(), names[k]) == unlistedOwners->end())
                unlistedOwners->push_back(names[k]);
        }
    }
    // The terminator is always added, so an empty build is a lone zero that equals WideText(u"").
    out.push_back(0);
    return WideText::FromUnits(std::move(out));
}

