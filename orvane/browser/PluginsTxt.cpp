/*
 * Reads plugins.txt into typed lines and writes it back from a new load order. ParsePluginsTxt
 * cuts the bytes at the first zero, splits them at LF, classifies each line and records the file's
 * line-end style. ComposePluginsTxt then files every line the load order does not describe under
 * the last load-order line before it, and writes the game master, the load order, and those kept
 * groups in turn. LowerPluginName is the one comparison key on both sides, so names differing only
 * in ASCII case count as one plug-in.
 */
#include "orvane/browser/PluginsTxt.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>

std::string LowerPluginName(std::string_view name)
{
    // Bytes outside A to Z, code-page bytes above 127 among them, are copied unchanged, so "a.ESP"
    // gives "a.esp".
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

PluginsTxt ParsePluginsTxt(std::span<const std::uint8_t> bytes, bool starGame)
{
    PluginsTxt file;
    file.exists = true;
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    std::string_view text(begin, bytes.size());
    // find gives npos when there is no zero byte; min turns that into the whole length.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    const std::size_t firstEnd = text.find('\n');
    // Only the first line end decides: "A.esp\nB.esp\r\n" gives LF, a file starting with LF
    // (firstEnd 0) gives LF, and a file with no LF keeps the CR LF default.
    if (firstEnd != std::string_view::npos && (firstEnd == 0 || text[firstEnd - 1] != '\r'))
        file.lineEnd = "\n";
    // An empty file counts as ending with a line end, so an order written into it ends with one.
    file.finalLineEnd = text.empty() || text.back() == '\n';
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // After the last LF the rest is empty, so a final line end adds no blank line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        PluginsTxtLine entry;
        entry.raw = std::string(line);
        if (!line.empty() && line.front() == '#') {
            entry.kind = PluginsTxtLineKind::Comment;
        } else {
            entry.name = entry.raw;
            // Every "*" is removed, not only a leading one; a line of stars alone becomes Blank.
            std::erase(entry.name, '*');
            entry.kind = entry.name.empty() ? PluginsTxtLineKind::Blank : PluginsTxtLineKind::Active;
            // One leading "*" on any line switches the whole file to star format, even on a line
            // that becomes Blank.
            if (!line.empty() && line.front() == '*')
                file.star = true;
        }
        file.lines.push_back(std::move(entry));
    }
    file.star = file.star || starGame;
    // Done after the loop because a "*" line late in the file changes how earlier star-less lines
    // read: "A.esp\n*B.esp" makes A Inactive.
    if (file.star)
        for (PluginsTxtLine& line : file.lines)
            if (line.kind == PluginsTxtLineKind::Active && line.raw.front() != '*')
                line.kind = PluginsTxtLineKind::Inactive;
    return file;
}

std::string ComposePluginsTxt(const PluginsTxt& file, std::span<const std::string> loadOrder,
                              std::string_view gameMaster, bool gameMasterImplicit,
                              const std::function<bool(const std::string&)>& onDisk)
{
    const std::string lowerMaster = LowerPluginName(gameMaster);
    std::set<std::string> inLoadOrder;
    for (const std::string& name : loadOrder)
        inLoadOrder.insert(LowerPluginName(name));

    // Each kept line travels with the load-order line it followed ("" = before the first).
    struct Kept {
        std::string text;
        bool plugin = false;  // names a plug-in (not a comment or a blank line)
    };
    std::map<std::string, std::vector<Kept>> followers;
    std::set<std::string> seen;
    std::optional<std::string> masterLine;  // the file's first line naming the game master
    // Lower-case name of the last load-order plug-in met; it stays "" until one is met, so lines
    // before it fall into the "" group.
    std::string anchor;
    for (const PluginsTxtLine& line : file.lines) {
        if (line.kind == PluginsTxtLineKind::Comment || line.kind == PluginsTxtLineKind::Blank) {
            followers[anchor].push_back({line.raw, false});
            continue;
        }
        std::string lower = LowerPluginName(line.name);
        // Keeps the raw text, with its own case and any "*", for a game that loads its master by
        // itself.
        if (lower == lowerMaster && !masterLine)
            masterLine = line.raw;
        if (!seen.insert(lower).second)
            continue;  // a name listed again is one plug-in, written once
        // A load-order plug-in's own line is not kept: it is rewritten from loadOrder below, and
        // it becomes the anchor for the lines after it.
        if (inLoadOrder.contains(lower)) {
            anchor = lower;
            continue;
        }
        // Names no folder holds and inactive lines are kept as they stand, since the load order
        // says nothing about them.
        if (!onDisk(lower) || line.kind == PluginsTxtLineKind::Inactive)
            followers[anchor].push_back({line.raw, true});
        else if (file.star)
            followers[anchor].push_back({line.name, true});  // taken out: known to the game, not loaded
        // Plain format: a taken-out plug-in simply has no line.
    }

    std::string out;
    auto emit = [&](std::string_view line) {
        out += line;
        out += file.lineEnd;
    };
    // from skips the entries the leading pass already wrote, so none is written twice.
    auto emitFollowers = [&](const std::string& key, std::size_t from = 0) {
        auto it = followers.find(key);
        if (it != followers.end())
            for (std::size_t i = from; i < it->second.size(); ++i)
                emit(it->second[i].text);
    };
    auto lineOf = [&](const std::string& name) { return file.star ? "*" + name : name; };

    // Comments heading the file stay on top; the game master loads first, so no plug-in
    // line goes before it.
    std::size_t leading = 0;
    // Example: "# top\nUpdate.esm\n# c\nskyrim.esm\nA.esp" with Update.esm not on disk: "# top" is
    // written here and the pass stops at Update.esm, so the master line comes next, then
    // Update.esm and "# c" from the "" group.
    if (auto it = followers.find(""); it != followers.end())
        while (leading < it->second.size() && !it->second[leading].plugin)
            emit(it->second[leading++].text);
    // In star format, or for a game that loads its master by itself, the master is written only
    // when the file named it, so an all-inactive star file gains no line.
    if (inLoadOrder.contains(lowerMaster) && (masterLine || (!file.star && !gameMasterImplicit))) {
        auto named = std::find_if(loadOrder.begin(), loadOrder.end(),
                                  [&](const std::string& name) { return LowerPluginName(name) == lowerMaster; });
        // A game that loads its master by itself gets the file's own line back; otherwise the
        // load-order spelling, with "*" in star format.
        emit(masterLine && gameMasterImplicit ? *masterLine : lineOf(*named));
    }
    emitFollowers("", leading);
    emitFollowers(lowerMaster);
    for (const std::string& name : loadOrder) {
        std::string lower = LowerPluginName(name);
        if (lower == lowerMaster)
            continue;
        emit(lineOf(name));
        // An empty name has the key "", whose group is already written above.
        if (!lower.empty())
            emitFollowers(lower);
    }
    // Example: "A.esp\nB.esp" with order B, A, C gives "B.esp\nA.esp\nC.esp", with no LF after C.
    if (!file.finalLineEnd && out.ends_with(file.lineEnd))
        out.resize(out.size() - file.lineEnd.size());
    return out;
}

std::string BackupFileName(int year, int month, int day, int hour, int minute, int second)
{
    // No zero padding: month 3 is written "3".
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day) + "-" +
           std::to_string(hour) + "-" + std::to_string(minute) + "-" + std::to_string(second) + ".txt";
}
