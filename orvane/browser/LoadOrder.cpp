#include "orvane/browser/LoadOrder.h"

#include "core/text/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>

namespace {

std::vector<std::string> MasterNames(const PluginHeader& header)
{
    std::vector<std::string> names;
    std::string_view text = header.masters;
    while (!text.empty()) {
        std::size_t end = text.find("\r\n");
        names.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 2);
    }
    return names;
}

std::string_view Extension(std::string_view name)
{
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

// Words of a log line in the UI language, as UTF-8 (a piece marked utf8 is shown as such).
std::string UiWords(std::u16string_view english, std::u16string_view simplified, std::u16string_view traditional)
{
    return WideToUtf8(WideText(ChooseUiText16(english, simplified, traditional)));
}

LoadOrderEntry MakeEntry(std::string name, LoadOrderEntryKind kind, std::string info)
{
    LoadOrderEntry entry;
    entry.name = std::move(name);
    entry.kind = kind;
    entry.info = std::move(info);
    return entry;
}

// Depth first over the plug-ins' master links, without recursion: a long chain of masters
// must not use up the stack. finished(i, pulled) runs once the masters of i are finished;
// pulled: i was reached as the master of another. cycle(path) runs when a master is on the
// path already: the path from that master to the plug-in naming it.
struct MasterWalk {
    std::function<std::vector<std::size_t>(std::size_t)> masters;
    std::function<void(std::size_t, bool)> finished;
    std::function<void(std::span<const std::size_t>)> cycle;
};

void WalkMasters(std::size_t count, const MasterWalk& walk)
{
    std::vector<int> state(count, 0);  // 0 not reached, 1 on the path, 2 finished
    std::vector<std::size_t> path;
    std::vector<std::vector<std::size_t>> pending;  // the masters of each on the path not yet taken
    auto enter = [&](std::size_t i) {
        state[i] = 1;
        path.push_back(i);
        std::vector<std::size_t> masters = walk.masters(i);
        std::reverse(masters.begin(), masters.end());
        pending.push_back(std::move(masters));
    };
    for (std::size_t start = 0; start < count; ++start) {
        if (state[start])
            continue;
        enter(start);
        while (!path.empty()) {
            if (pending.back().empty()) {
                const std::size_t i = path.back();
                state[i] = 2;
                path.pop_back();
                pending.pop_back();
                if (walk.finished)
                    walk.finished(i, !path.empty());
                continue;
            }
            const std::size_t m = pending.back().back();
            pending.back().pop_back();
            if (state[m] == 0)
                enter(m);
            else if (state[m] == 1 && walk.cycle)
                walk.cycle(std::span<const std::size_t>(std::find(path.begin(), path.end(), m), path.end()));
        }
    }
}

// Entries are kept once, by id (their place in the list as loaded); each step arranges ids,
// so that a master's place is a lookup, not a search by name.
class Resolver {
public:
    Resolver(const LoadOrderOptions& options, PluginHeaderSource& files, const LogSink& log)
        : options_(options), files_(files), log_(log), master_(GameMasterName(options.gameId)),
          lowerMaster_(LowerPluginName(master_))
    {
    }

    std::vector<LoadOrderEntry> Run(const PluginsTxt& file)
    {
        // The game's own masters come first, listed or not; a later line naming one is the
        // same plug-in and drops out.
        std::vector<LoadOrderEntry> listed;
        for (const std::string& name : options_.implicitMasters) {
            if (!files_.Exists(name))
                continue;
            listed.push_back(MakeEntry(name, LoadOrderEntryKind::Plugin, ""));
            listed.back().implicit = true;
        }
        for (const PluginsTxtLine& line : file.lines)
            if (line.kind == PluginsTxtLineKind::Active && files_.Exists(line.name))
                listed.push_back(MakeEntry(line.name, LoadOrderEntryKind::Plugin, ""));
        // The bottom row stands for it either way; the game does not start without it.
        if (!files_.Exists(master_))
            Say({{UiWords(u"> Missing game master file : ", u"> 缺少游戏主文件 : ", u"> 缺少遊戲主檔案 : "), kLogBlack,
                  false, true},
                 {master_ + "\r\n", kLogRed}});

        Load(std::move(listed));
        std::vector<std::size_t> order(all_.size());
        for (std::size_t id = 0; id < order.size(); ++id)
            order[id] = id;
        std::vector<bool> group(all_.size());
        std::optional<std::vector<std::string>> byFileTime;
        if (options_.loadsByFileTime) {
            std::vector<bool> timedGroup = group;
            byFileTime = ReadNames(Arranged(ByFileTime(order), timedGroup));
        }
        ReportCycles(order);
        MastersFirst(order, group);
        const std::vector<std::pair<std::size_t, std::size_t>> listedLate = MastersListedLate(order, group);
        PullMastersOfMasterFiles(order, group);
        ReportMastersLoadedEarlier(listedLate, order);
        NameMissingMasters(order, group);
        ReportMastersLoadingLater(order);
        if (byFileTime && *byFileTime != ReadNames(order))
            Say({{UiWords(u"> The game loads plug-ins by file time (masters first): their times do not follow "
                          u"plugins.txt; no file time was changed.\r\n",
                          u"> 游戏按文件时间加载插件（前置插件在先）：其时间与 plugins.txt 的顺序不符；未改动任何文件时间。\r\n",
                          u"> 遊戲按檔案時間載入插件（前置插件在先）：其時間與 plugins.txt 的順序不符；未改動任何檔案時間。\r\n"),
                  kLogOrange, false, true}});
        std::vector<LoadOrderEntry> current;
        current.reserve(order.size());
        for (std::size_t id : order) {
            LoadOrderEntry& entry = all_[id];
            entry.masterGroup = group[id];
            entry.light = options_.lightPlugins && entry.kind != LoadOrderEntryKind::GameMaster &&
                          IsLightPlugin(entry.name, entry.header.flags);
            current.push_back(std::move(entry));
        }
        const std::uint32_t limit = FullIndexLimit(options_);
        // One line however many: a line per plug-in made a long list take most of a minute.
        const std::vector<std::string> unindexed = NumberLoadOrder(current, limit);
        if (!unindexed.empty()) {
            const std::string count = std::to_string(unindexed.size());
            const std::string past = FullIndexText(limit - 1);
            const std::u16string n(count.begin(), count.end()), last(past.begin(), past.end());
            Say({{UiWords(u"> No load-order index : " + n + (unindexed.size() == 1 ? u" plug-in" : u" plug-ins") +
                              u", the first : ",
                          u"> 无加载序号 : " + n + u" 个插件，第一个 : ", u"> 無載入序號 : " + n + u" 個插件，第一個 : "),
                  kLogRed, false, true},
                 {unindexed.front(), kLogBlueViolet},
                 {UiWords(u" -> the game loads no plug-in past " + last, u" -> 游戏不加载 " + last + u" 之后的插件",
                          u" -> 遊戲不載入 " + last + u" 之後的插件") +
                      "\r\n",
                  kLogRed, false, true}});
        }
        return current;
    }

private:
    void Say(std::initializer_list<LogPiece> pieces)
    {
        if (log_)
            for (const LogPiece& piece : pieces)
                log_(piece);
    }

    // The game master, then each listed plug-in once (the first line naming it wins), its
    // header read; then what the steps look up: lower-case names, masters, groups.
    void Load(std::vector<LoadOrderEntry> listed)
    {
        all_.push_back(MakeEntry(master_, LoadOrderEntryKind::GameMaster, "[ALL]"));
        ids_.emplace(lowerMaster_, 0);
        lower_.push_back(lowerMaster_);
        for (LoadOrderEntry& entry : listed) {
            std::string lower = LowerPluginName(entry.name);
            if (!ids_.emplace(lower, all_.size()).second)
                continue;
            if (std::optional<PluginFileInfo> info = files_.Read(entry.name)) {
                entry.header = std::move(info->header);
                entry.writeTime = info->writeTime;
                entry.read = true;
                entry.info = PluginInfoText(entry.header);
            }
            all_.push_back(std::move(entry));
            lower_.push_back(std::move(lower));
        }
        masterNames_.resize(all_.size());
        masters_.resize(all_.size());
        rank_.resize(all_.size());
        for (std::size_t id = 0; id < all_.size(); ++id) {
            const LoadOrderEntry& e = all_[id];
            for (std::string& name : MasterNames(e.header)) {
                std::string lowerM = LowerPluginName(name);
                auto it = ids_.find(lowerM);
                if (it != ids_.end() && it->second != id)
                    masters_[id].push_back(it->second);
                masterNames_[id].emplace_back(std::move(name), std::move(lowerM));
            }
            rank_[id] = e.kind == LoadOrderEntryKind::GameMaster ? 0
                        : e.implicit                              ? 1
                        : IsMasterGroupFile(options_, e.name, e.read ? e.header.flags : 0) ? 2
                                                                                             : 3;
        }
    }

    // Each id's position in the order.
    std::vector<std::size_t> Positions(const std::vector<std::size_t>& order) const
    {
        std::vector<std::size_t> at(all_.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            at[order[i]] = i;
        return at;
    }

    // The positions of the masters of the entry at position i that load, in its header's
    // order, itself left out.
    std::vector<std::size_t> LoadedMasters(const std::vector<std::size_t>& order, const std::vector<std::size_t>& at,
                                           std::size_t i) const
    {
        std::vector<std::size_t> masters;
        for (std::size_t m : masters_[order[i]])
            masters.push_back(at[m]);
        return masters;
    }

    // Master chains that lead round to their own start, one red line each, whatever the
    // plug-ins' kinds: no order can load every master before its dependant.
    void ReportCycles(const std::vector<std::size_t>& order)
    {
        const std::vector<std::size_t> at = Positions(order);
        WalkMasters(order.size(), {.masters = [&](std::size_t i) { return LoadedMasters(order, at, i); },
                                   .finished = {},
                                   .cycle = [&](std::span<const std::size_t> path) {
                                       std::string text;
                                       for (std::size_t i : path)
                                           text += all_[order[i]].name + " -> ";
                                       Say({{UiWords(u"> Circular masters : ", u"> 前置插件循环依赖 : ",
                                                     u"> 前置插件循環依賴 : "),
                                             kLogRed, false, true},
                                            {text + all_[order[path.front()]].name, kLogBlueViolet},
                                            {"\r\n", kLogRed}});
                                   }});
    }

    // The game loads its own masters, then every master file, then the rest, each group in
    // list order.
    void MastersFirst(std::vector<std::size_t>& order, std::vector<bool>& group) const
    {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank_[a] < rank_[b]; });
        for (std::size_t id : order)
            group[id] = rank_[id] <= 2;
    }

    // A master file loads after its masters: one that loads later is pulled up to just
    // before it, and that one's own masters before it in turn when it is a master file too.
    // The masters of any other plug-in stay where the list puts them, as in the game. A
    // master on a cycle's path stays where it is (the cycle is reported already).
    void PullMastersOfMasterFiles(std::vector<std::size_t>& order, std::vector<bool>& group) const
    {
        const std::vector<std::size_t> at = Positions(order);
        std::vector<std::size_t> arranged;
        arranged.reserve(order.size());
        WalkMasters(order.size(),
                    {.masters =
                         [&](std::size_t i) {
                             return group[order[i]] ? LoadedMasters(order, at, i) : std::vector<std::size_t>{};
                         },
                     .finished =
                         [&](std::size_t i, bool pulled) {
                             arranged.push_back(order[i]);
                             // Pulled up by a master file, a plain plug-in loads with the masters.
                             if (pulled)
                                 group[order[i]] = true;
                         },
                     .cycle = {}});
        order = std::move(arranged);
    }

    // (master file, master) for each master that the list puts after a master file needing it.
    std::vector<std::pair<std::size_t, std::size_t>> MastersListedLate(const std::vector<std::size_t>& order,
                                                                       const std::vector<bool>& group) const
    {
        const std::vector<std::size_t> at = Positions(order);
        std::vector<std::pair<std::size_t, std::size_t>> late;
        for (std::size_t id : order)
            if (group[id])
                for (std::size_t m : masters_[id])
                    if (at[m] > at[id])
                        late.emplace_back(id, m);
        return late;
    }

    // Such a master loads before the master file, not where plugins.txt puts it: a move of it
    // past that master file (or of the master file past it) is not followed by the game.
    void ReportMastersLoadedEarlier(const std::vector<std::pair<std::size_t, std::size_t>>& listedLate,
                                    const std::vector<std::size_t>& order)
    {
        const std::vector<std::size_t> at = Positions(order);
        for (const auto& [dependant, master] : listedLate)
            if (at[master] < at[dependant])
                Say({{UiWords(u"> Master loads before the master file that needs it, not where plugins.txt lists it : ",
                              u"> 前置插件在需要它的主文件之前加载，而非 plugins.txt 所列的位置 : ",
                              u"> 前置插件在需要它的主檔案之前載入，而非 plugins.txt 所列的位置 : "),
                      kLogOrange, false, true},
                     {all_[dependant].name, kLogBlueViolet},
                     {" -> "},
                     {all_[master].name + "\r\n", kLogRed}});
    }

    // A master that does not load (not in Data, or not active) is only named: a "Must" row
    // just before the first plug-in that needs it, and a line for each plug-in needing it;
    // its file is not read.
    void NameMissingMasters(std::vector<std::size_t>& order, std::vector<bool>& group)
    {
        std::set<std::string> missing;
        std::vector<std::size_t> out;
        out.reserve(order.size());
        for (std::size_t id : order) {
            for (std::size_t k = 0; k < masterNames_[id].size(); ++k) {
                const auto& [master, lowerM] = masterNames_[id][k];
                if (lowerM == lower_[id]) {
                    Say({{"> Plugin = Master file !!! : ", kLogOrange},
                         {all_[id].name, kLogBlueViolet},
                         {" -> "},
                         {master + "\r\n", kLogRed}});
                    continue;
                }
                if (master.empty() || ids_.contains(lowerM))
                    continue;
                Say({{"> Missing master file : "}, {all_[id].name, kLogBlueViolet}, {" -> "}, {master + "\r\n", kLogRed}});
                if (!missing.insert(lowerM).second)
                    continue;
                out.push_back(all_.size());
                all_.push_back(MakeEntry(master, LoadOrderEntryKind::MissingMaster, "Must"));
                masters_.emplace_back();
                group.push_back(group[id]);
            }
            out.push_back(id);
        }
        order = std::move(out);
    }

    // A plug-in that loads before one of its masters lacks it in the game.
    void ReportMastersLoadingLater(const std::vector<std::size_t>& order)
    {
        const std::vector<std::size_t> at = Positions(order);
        const std::string label = UiWords(u"> Master loads after the plug-in that needs it : ",
                                          u"> 前置插件在需要它的插件之后加载 : ", u"> 前置插件在需要它的插件之後載入 : ");
        for (std::size_t i = 0; i < order.size(); ++i)
            for (std::size_t m : masters_[order[i]])
                if (at[m] > i)
                    Say({{label, kLogOrange, false, true},
                         {all_[order[i]].name, kLogBlueViolet},
                         {" -> "},
                         {all_[m].name + "\r\n", kLogRed}});
    }

    // The order the game makes of a list: masters first, a master file after its masters.
    std::vector<std::size_t> Arranged(std::vector<std::size_t> order, std::vector<bool>& group) const
    {
        MastersFirst(order, group);
        PullMastersOfMasterFiles(order, group);
        return order;
    }

    // The list as the older games see it: the plug-ins whose times are known put in time
    // order (the first listed first at equal times); the others keep their places.
    std::vector<std::size_t> ByFileTime(std::vector<std::size_t> order) const
    {
        std::vector<std::size_t> slots, timed;
        for (std::size_t i = 0; i < order.size(); ++i)
            if (all_[order[i]].read) {
                slots.push_back(i);
                timed.push_back(order[i]);
            }
        std::stable_sort(timed.begin(), timed.end(),
                         [&](std::size_t a, std::size_t b) { return all_[a].writeTime < all_[b].writeTime; });
        for (std::size_t k = 0; k < slots.size(); ++k)
            order[slots[k]] = timed[k];
        return order;
    }

    // The names of the plug-ins whose files were read, in order: only their times are known.
    std::vector<std::string> ReadNames(const std::vector<std::size_t>& order) const
    {
        std::vector<std::string> names;
        for (std::size_t id : order)
            if (all_[id].read)
                names.push_back(lower_[id]);
        return names;
    }

    const LoadOrderOptions& options_;
    PluginHeaderSource& files_;
    const LogSink& log_;
    std::string master_;
    std::string lowerMaster_;
    // By id: the entry, its lower-case name, its header's master names (as written and lower
    // case), the ids of those that load (itself left out), its rank among the masters.
    std::vector<LoadOrderEntry> all_;
    std::vector<std::string> lower_;
    std::vector<std::vector<std::pair<std::string, std::string>>> masterNames_;
    std::vector<std::vector<std::size_t>> masters_;
    std::vector<int> rank_;
    std::unordered_map<std::string, std::size_t> ids_;  // lower-case name of each loaded entry
};

} // namespace

std::string GameMasterName(std::string_view gameId)
{
    return std::string(gameId) + ".esm";
}

LoadOrderOptions LoadOrderOptionsFor(std::string_view gameId, bool skyrimSpecialEdition,
                                     std::span<const std::string> creationClub)
{
    LoadOrderOptions options;
    options.gameId = std::string(gameId);
    const bool fallout4 = gameId == "Fallout4";
    const bool skyrimSe = gameId == "Skyrim" && skyrimSpecialEdition;
    options.lightPlugins = fallout4 || skyrimSe;
    options.mastersByExtension = fallout4 || skyrimSe;
    options.loadsByFileTime = gameId == "Oblivion" || gameId == "Fallout3" || gameId == "FalloutNV";
    options.gameMasterImplicit = fallout4 || gameId == "Skyrim";
    if (fallout4)
        options.implicitMasters = {"DLCRobot.esm",       "DLCworkshop01.esm", "DLCCoast.esm",
                                   "DLCworkshop02.esm",  "DLCworkshop03.esm", "DLCNukaWorld.esm",
                                   "DLCUltraHighResolution.esm"};
    else if (skyrimSe)
        options.implicitMasters = {"Update.esm", "Dawnguard.esm", "HearthFires.esm", "Dragonborn.esm"};
    else if (gameId == "Skyrim")
        options.implicitMasters = {"Update.esm"};
    if (fallout4 || skyrimSe)
        options.implicitMasters.insert(options.implicitMasters.end(), creationClub.begin(), creationClub.end());
    return options;
}

bool StarFormatGame(std::string_view gameId, bool skyrimSpecialEdition)
{
    return gameId == "Fallout4" || (gameId == "Skyrim" && skyrimSpecialEdition);
}

std::vector<std::string> ParseCreationClubList(std::span<const std::uint8_t> bytes)
{
    std::vector<std::string> names;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.empty())
            names.emplace_back(line);
    }
    return names;
}

std::uint32_t FullIndexLimit(const LoadOrderOptions& options)
{
    return options.lightPlugins ? 0xFE : 0xFF;
}

std::vector<LoadOrderEntry> BuildLoadOrder(const PluginsTxt& file, const LoadOrderOptions& options,
                                           PluginHeaderSource& files, const LogSink& log)
{
    return Resolver(options, files, log).Run(file);
}

bool IsMasterGroupFile(const LoadOrderOptions& options, std::string_view name, std::uint32_t headerFlags)
{
    if (headerFlags & kHeaderMaster)
        return true;
    std::string ext = LowerPluginName(Extension(name));
    return options.mastersByExtension && (ext == "esm" || ext == "esl");
}

bool IsLightPlugin(std::string_view name, std::uint32_t headerFlags)
{
    std::string ext = LowerPluginName(Extension(name));
    if (ext == "esl")
        return true;
    return (headerFlags & kHeaderLight) && (ext == "esp" || ext == "esm");
}

std::string FullIndexText(std::uint32_t index)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", index & 0xFF);
    return text;
}

std::string LightIndexText(std::uint32_t lightIndex)
{
    char text[8];
    std::snprintf(text, sizeof text, "FE%03X", lightIndex & 0xFFF);
    return text;
}

std::vector<std::string> NumberLoadOrder(std::vector<LoadOrderEntry>& entries, std::uint32_t fullLimit)
{
    std::vector<std::string> unloadable;
    std::uint32_t full = 0, light = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        LoadOrderEntry& entry = entries[i];
        entry.numText = std::to_string(i);
        // The game does not load a missing master: it takes no index from those after it.
        if (entry.kind == LoadOrderEntryKind::MissingMaster) {
            entry.indexText = "--";
            continue;
        }
        std::uint32_t& counter = entry.light ? light : full;
        const std::uint32_t limit = entry.light ? 0x1000 : fullLimit;
        if (counter >= limit) {
            entry.indexText = "--";
            unloadable.push_back(entry.name);
        } else {
            entry.indexText = entry.light ? LightIndexText(counter) : FullIndexText(counter);
        }
        ++counter;
    }
    return unloadable;
}

std::optional<std::uint32_t> LoadOrderFormId(std::string_view indexText, std::uint32_t formId)
{
    auto hex = [](std::string_view text) -> std::optional<std::uint32_t> {
        std::uint32_t value = 0;
        for (char c : text) {
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + std::uint32_t(digit);
        }
        return value;
    };
    if (indexText.size() == 2)
        if (auto index = hex(indexText))
            return (*index << 24) | (formId & 0xFFFFFF);
    if (indexText.size() == 5 && indexText.starts_with("FE"))
        if (auto light = hex(indexText.substr(2)))
            return 0xFE000000u | (*light << 12) | (formId & 0xFFF);
    return std::nullopt;
}

std::vector<std::string> OtherPluginNames(std::span<const std::string> found, std::span<const LoadOrderEntry> loadOrder)
{
    std::set<std::string> taken;
    for (const LoadOrderEntry& entry : loadOrder)
        if (entry.kind != LoadOrderEntryKind::MissingMaster)
            taken.insert(LowerPluginName(entry.name));
    std::vector<std::string> others;
    for (const std::string& name : found)
        if (!taken.contains(LowerPluginName(name)))
            others.push_back(name);
    return others;
}

std::string PluginInfoText(const PluginHeader& header)
{
    return header.typeLetters;
}
