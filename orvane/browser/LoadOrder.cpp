#include "orvane/browser/LoadOrder.h"

#include <algorithm>
#include <cstdio>
#include <set>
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

LoadOrderEntry MakeEntry(std::string name, LoadOrderEntryKind kind, std::string info)
{
    LoadOrderEntry entry;
    entry.name = std::move(name);
    entry.kind = kind;
    entry.info = std::move(info);
    return entry;
}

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
        // same plug-in and drops out in the passes.
        std::vector<LoadOrderEntry> current;
        std::set<std::string> implicitNames;
        for (const std::string& name : options_.implicitMasters) {
            std::string lower = LowerPluginName(name);
            if (lower == lowerMaster_ || implicitNames.contains(lower) || !files_.Exists(name))
                continue;
            implicitNames.insert(lower);
            current.push_back(MakeEntry(name, LoadOrderEntryKind::Plugin, ""));
            current.back().implicit = true;
        }
        for (const PluginsTxtLine& line : file.lines) {
            if (line.kind != PluginsTxtLineKind::Active)
                continue;
            if (LowerPluginName(line.name) == lowerMaster_ || !files_.Exists(line.name))
                continue;
            current.push_back(MakeEntry(line.name, LoadOrderEntryKind::Plugin, ""));
        }
        // Only these load: a master among them is present wherever the list names it.
        for (const LoadOrderEntry& entry : current)
            active_.emplace(LowerPluginName(entry.name), entry.name);
        Say({{"> Exclude invalid : ESM/ESP -> Complete\r\n"}});

        // Every pass either inserts a (plug-in, master) pair it never inserted before or
        // ends; a pair coming back means a master chain leads round to its own start.
        std::set<std::pair<std::string, std::string>> inserted;
        const std::size_t passLimit = current.size() * current.size() + 2;
        for (std::size_t pass = 0; pass < passLimit; ++pass) {
            bool cycle = false;
            std::size_t insertions = Pass(current, true, inserted, cycle);
            if (insertions == 0 || cycle)
                break;
        }
        bool noCycleCheck = false;
        Pass(current, false, inserted, noCycleCheck);
        MastersFirst(current);
        if (options_.loadsByFileTime)
            CheckFileTimes(current);
        for (LoadOrderEntry& entry : current)
            entry.light = options_.lightPlugins && entry.kind != LoadOrderEntryKind::GameMaster &&
                          IsLightPlugin(entry.name, entry.header.flags);
        const std::uint32_t limit = FullIndexLimit(options_);
        // One line however many: a line per plug-in made a long list take most of a minute.
        const std::vector<std::string> unindexed = NumberLoadOrder(current, limit);
        if (!unindexed.empty())
            Say({{"> No load-order index : " + std::to_string(unindexed.size()) + " plug-in" +
                      (unindexed.size() == 1 ? "" : "s") + ", the first : ",
                  kLogRed},
                 {unindexed.front(), kLogBlueViolet},
                 {" -> the game loads no plug-in past " + FullIndexText(limit - 1) + "\r\n", kLogRed}});
        return current;
    }

private:
    void Say(std::initializer_list<LogPiece> pieces)
    {
        if (log_)
            for (const LogPiece& piece : pieces)
                log_(piece);
    }

    void ReadOnce(LoadOrderEntry& entry)
    {
        std::string lower = LowerPluginName(entry.name);
        auto it = headers_.find(lower);
        if (it == headers_.end())
            it = headers_.emplace(lower, files_.Read(entry.name)).first;
        if (it->second) {
            entry.header = it->second->header;
            entry.writeTime = it->second->writeTime;
            entry.read = true;
            entry.info = PluginInfoText(entry.header);
        }
    }

    std::size_t Pass(std::vector<LoadOrderEntry>& current, bool checkMasters,
                     std::set<std::pair<std::string, std::string>>& inserted, bool& cycle)
    {
        std::vector<LoadOrderEntry> next;
        next.push_back(MakeEntry(master_, LoadOrderEntryKind::GameMaster, "[ALL]"));
        std::set<std::string> present{lowerMaster_};
        std::size_t insertions = 0;
        for (LoadOrderEntry& entry : current) {
            std::string lower = LowerPluginName(entry.name);
            if (present.contains(lower))
                continue;
            // A master that does not load is only named: its file is not read.
            if (entry.kind == LoadOrderEntryKind::Plugin)
                ReadOnce(entry);
            if (checkMasters) {
                for (const std::string& master : MasterNames(entry.header)) {
                    std::string lowerM = LowerPluginName(master);
                    if (master.empty() || present.contains(lowerM))
                        continue;
                    if (lowerM == lower) {
                        if (selfLogged_.insert(lower).second)
                            Say({{"> Plugin = Master file !!! : ", kLogOrange},
                                 {entry.name, kLogBlueViolet},
                                 {" -> "},
                                 {master + "\r\n", kLogRed}});
                        continue;
                    }
                    // An active master listed later loads: it moves up here and is read in
                    // the next pass. One not in Data, or not active, is missing.
                    auto loads = active_.find(lowerM);
                    if (!inserted.insert({lower, lowerM}).second) {
                        std::vector<std::string> chain = CycleFrom(master, entry.name);
                        if (!chain.empty()) {
                            ReportCycle(chain);
                            cycle = true;
                        }
                    } else if (loads == active_.end()) {
                        Say({{"> Missing master file : "},
                             {entry.name, kLogBlueViolet},
                             {" -> "},
                             {master + "\r\n", kLogRed}});
                    }
                    if (loads != active_.end())
                        next.push_back(MakeEntry(loads->second, LoadOrderEntryKind::Plugin, ""));
                    else
                        next.push_back(MakeEntry(master, LoadOrderEntryKind::MissingMaster, "Must"));
                    present.insert(lowerM);
                    ++insertions;
                }
            }
            present.insert(lower);
            next.push_back(std::move(entry));
        }
        current = std::move(next);
        return insertions;
    }

    // The master chain from `from` back to `to` (both included), through headers already
    // read; empty when there is none.
    std::vector<std::string> CycleFrom(const std::string& from, const std::string& to)
    {
        std::vector<std::string> path;
        std::set<std::string> visited;
        const std::string target = LowerPluginName(to);
        std::function<bool(const std::string&)> walk = [&](const std::string& name) {
            std::string lower = LowerPluginName(name);
            path.push_back(name);
            if (lower == target)
                return true;
            if (visited.insert(lower).second) {
                auto it = headers_.find(lower);
                if (it != headers_.end() && it->second)
                    for (const std::string& master : MasterNames(it->second->header))
                        if (!master.empty() && LowerPluginName(master) != lower && walk(master))
                            return true;
            }
            path.pop_back();
            return false;
        };
        if (!walk(from))
            return {};
        path.insert(path.begin(), to);
        return path;
    }

    void ReportCycle(const std::vector<std::string>& chain)
    {
        std::string text;
        for (std::size_t i = 0; i < chain.size(); ++i)
            text += (i ? " -> " : "") + chain[i];
        Say({{"> Circular masters : ", kLogRed}, {text, kLogBlueViolet}, {"\r\n", kLogRed}});
    }

    // The game loads its own masters, then every master, then the rest, each group in list
    // order. A missing master goes with its first dependant, just before it.
    void MastersFirst(std::vector<LoadOrderEntry>& entries) const
    {
        auto groupOf = [&](const LoadOrderEntry& e) {
            if (e.kind == LoadOrderEntryKind::GameMaster)
                return 0;
            if (e.implicit)
                return 1;
            return IsMasterGroupFile(options_, e.name, e.read ? e.header.flags : 0) ? 2 : 3;
        };
        std::vector<int> groups(entries.size());
        int following = 3;
        for (std::size_t i = entries.size(); i-- > 0;) {
            if (entries[i].kind == LoadOrderEntryKind::MissingMaster)
                groups[i] = following;
            else
                following = groups[i] = groupOf(entries[i]);
        }
        std::vector<std::size_t> order(entries.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return groups[a] < groups[b]; });
        std::vector<LoadOrderEntry> arranged;
        arranged.reserve(entries.size());
        for (std::size_t i : order) {
            arranged.push_back(std::move(entries[i]));
            arranged.back().masterGroup = groups[i] <= 2;
        }
        entries = std::move(arranged);
    }

    // Older games load by file time, masters first: only say so when the list disagrees.
    void CheckFileTimes(const std::vector<LoadOrderEntry>& entries)
    {
        std::vector<const LoadOrderEntry*> read;
        for (const LoadOrderEntry& entry : entries)
            if (entry.read)
                read.push_back(&entry);
        std::vector<const LoadOrderEntry*> byTime = read;
        std::stable_sort(byTime.begin(), byTime.end(), [](const LoadOrderEntry* a, const LoadOrderEntry* b) {
            bool am = a->header.flags & kHeaderMaster, bm = b->header.flags & kHeaderMaster;
            if (am != bm)
                return am;
            return a->writeTime < b->writeTime;
        });
        if (byTime != read)
            Say({{"> The game loads plug-ins by file time (masters first): their times do not follow "
                  "plugins.txt; no file time was changed.\r\n",
                  kLogOrange}});
    }

    const LoadOrderOptions& options_;
    PluginHeaderSource& files_;
    const LogSink& log_;
    std::string master_;
    std::string lowerMaster_;
    std::map<std::string, std::optional<PluginFileInfo>> headers_;
    std::map<std::string, std::string> active_;  // lower-case name -> name
    std::set<std::string> selfLogged_;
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
