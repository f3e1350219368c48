// The STRINGS side of PluginReader: finding and loading the tables of plug-ins and games.
#include "PluginReader.h"

#include "gamedata/archive/ArchiveText.h"

#include "core/files/PathHelpers.h"

#include <array>

namespace {

constexpr std::string_view kSkyrim = "Skyrim";
constexpr std::string_view kFallout4 = "Fallout4";
// The Skyrim table whose names fill the "English" column, loose or archived.
constexpr std::string_view kSkyrimEnglishSuffix = "_English.STRINGS";

// Packs an id into four bytes, lowest byte first, so 0x12345678 becomes 78 56 34 12.
std::vector<std::uint8_t> IdBytes(std::uint32_t id)
{
    return {std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(id >> 16), std::uint8_t(id >> 24)};
}

} // namespace

// Adds the parsed entries to the table without clearing it, and returns the table's size
// afterwards, not the number just added.
std::int32_t PluginReader::ParseStrings(std::span<const std::uint8_t> bytes, StringTable& table, bool log,
                                        std::string_view label, std::uint32_t colour)
{
    // Empty input leaves the table as it was, so a missing file still reports the size already
    // held.
    if (bytes.empty())
        return std::int32_t(table.size());
    const StringsParse parse = ParseStringsTable(bytes, table);
    // The label and count are written only when writing the prefix returned false.
    if (log && !Log("> String : ", kLogBlack))
        Log(std::string(label) + " > " + std::to_string(table.size()) + "\r\n", colour);
    // A cut table is said to be one: its missing names are not the plug-in's.
    if (log && parse.status == StringsStatus::Truncated && !Log("> String : ", kLogBlack))
        Log(std::string(label) + " > cut short: " + std::to_string(parse.added) + " of " +
                std::to_string(parse.stated) + " entries read\r\n",
            kLogRed);
    return std::int32_t(table.size());
}

// Returns the loose file's bytes; the archive entry, its path and the loose file's name come back
// through the out parameters.
std::vector<std::uint8_t> PluginReader::FindStrings(const std::string& pluginPath, bool log,
                                                    std::span<const std::string_view> suffixes, ArchiveKind kind,
                                                    std::span<const std::string_view> archiveSuffixes,
                                                    std::string& looseName, std::vector<std::uint8_t>& archiveBytes,
                                                    std::string& entryPath)
{
    PluginPathParts parts = SplitPluginPath(pluginPath);
    std::string candidate;
    // Takes the first suffix whose file exists: for base Mod with Fallout 4 suffixes,
    // Strings\Mod_cn.STRINGS is checked, and if it is absent Strings\Mod_en.STRINGS is used
    // without a check.
    for (std::string_view suffix : suffixes) {
        candidate = parts.folder + "\\Strings\\" + parts.base + std::string(suffix);
        if (Host().StatFile(candidate).exists)
            break;  // else the last one is taken untested
    }
    ByteBuffer read;
    // A failed read counts as no loose file.
    if (!Host().ReadWholeFile(candidate, read))
        read.clear();
    std::vector<std::uint8_t> loose(read.begin(), read.end());
    if (!loose.empty()) {
        if (log && !Log("> Loaded : ", kLogBlack))
            Log(candidate + "\r\n", kLogBlack);
        // looseName is set only when bytes were read, so it keeps any earlier value otherwise.
        looseName = FileNameOfPath(candidate);
    }
    if (StringsArchiveLookup* archives = Host().Archives()) {
        // The first entry found with contents wins; when none has any, archiveBytes is left
        // untouched and entryPath holds the last name tried.
        for (std::string_view suffix : archiveSuffixes) {
            entryPath = "Strings\\" + parts.base + std::string(suffix);
            auto hit = archives->ExtractByPath(kind, entryPath);
            if (hit && !hit->contents.empty()) {
                if (log && !Log("> Unpack : ", kLogBlack))
                    Log(hit->archivePath + "\r\n", kLogArchiveName);
                archiveBytes = std::move(hit->contents);
                break;
            }
        }
    }
    return loose;
}

std::vector<std::uint8_t> PluginReader::FindSkyrimStrings(const std::string& pluginPath, bool log,
                                                          std::string& looseName,
                                                          std::vector<std::uint8_t>& archiveBytes,
                                                          std::string& entryPath)
{
    static constexpr std::array<std::string_view, 1> kArchive{kSkyrimEnglishSuffix};
    // Loose names depend on the program's code page, while the archive is searched only for the
    // English table.
    return FindStrings(pluginPath, log, SkyrimStringsSuffixes(Host().ProgramCodePage()), kArchiveBsa, kArchive,
                       looseName, archiveBytes, entryPath);
}

std::vector<std::uint8_t> PluginReader::FindFallout4Strings(const std::string& pluginPath, bool log,
                                                            std::string& looseName,
                                                            std::vector<std::uint8_t>& archiveBytes,
                                                            std::string& entryPath)
{
    // The same list serves loose files and archives, so the _cn table is preferred over _en in
    // both.
    static constexpr std::array<std::string_view, 2> kSuffixes{"_cn.STRINGS", "_en.STRINGS"};
    return FindStrings(pluginPath, log, kSuffixes, kArchiveBa2, kSuffixes, looseName, archiveBytes, entryPath);
}

// Fills the plug-in's two tables and returns the size of whichever table was parsed last, or 0 for
// a game without tables.
std::int32_t PluginReader::LoadPluginStrings(std::string_view gameId)
{
    std::string looseName, entryPath;
    std::vector<std::uint8_t> archiveBytes, loose;
    if (gameId == kSkyrim)
        loose = FindSkyrimStrings(path_, true, looseName, archiveBytes, entryPath);
    else if (gameId == kFallout4)
        loose = FindFallout4Strings(path_, true, looseName, archiveBytes, entryPath);
    else
        return 0;
    std::int32_t last = 0;
    if (!loose.empty())
        last = ParseStrings(loose, pluginStringsFile_, true, "File > " + looseName, kLogOrange);
    if (gameId == kSkyrim) {
        // The English names: the loose file of the archive's entry name comes first.
        const std::string englishName = SplitPluginPath(path_).base + std::string(kSkyrimEnglishSuffix);
        // The name comparison ignores case; when the loose file already is the English one, it is
        // parsed again into the archive table without a second log line.
        if (!loose.empty() && LowerArchiveText(looseName) == LowerArchiveText(englishName)) {
            last = ParseStrings(loose, pluginStringsArchive_, false, {}, 0);
        } else {
            ByteBuffer english;
            const std::string englishPath = SplitPluginPath(path_).folder + "\\Strings\\" + englishName;
            // The file is read only after it is found to exist, so an absent English table is
            // skipped quietly.
            if (Host().StatFile(englishPath).exists && Host().ReadWholeFile(englishPath, english))
                last = ParseStrings(english, pluginStringsArchive_, true, "File > " + englishName, kLogOrange);
        }
    }
    // Archive entries are added after the loose English names, into the same table.
    if (!archiveBytes.empty())
        last = ParseStrings(archiveBytes, pluginStringsArchive_, true, "BSA > " + entryPath, kLogArchiveName);
    return last;
}

// Unlike the plug-in tables, these are cleared first, so each call rebuilds them from scratch.
std::int32_t PluginReader::LoadGameStrings(std::string_view gameId)
{
    std::string looseName, entryPath;
    // Archived game tables are not used here; Skyrim's come from the interface archive below.
    std::vector<std::uint8_t> unused;
    const std::string data = Host().DataFolder();
    if (gameId == kSkyrim) {
        skyrimStrings1_.clear();
        skyrimStrings2_.clear();
        auto loose = FindSkyrimStrings(data + "Skyrim.esm", false, looseName, unused, entryPath);
        // With no loose file this returns 0 from the emptied table.
        std::int32_t last = ParseStrings(loose, skyrimStrings1_, true, looseName, kLogOrange);
        if (StringsArchiveLookup* archives = Host().Archives()) {
            static constexpr std::string_view kEntry = "Strings\\Skyrim_English.STRINGS";
            auto read = archives->ReadFromArchive(data + "Skyrim - Interface.bsa", kEntry);
            if (read.opened) {
                last = ParseStrings(read.contents, skyrimStrings2_, true, kEntry, kLogGreen);
                // Marked loaded only when the archive opened, so OpenCache tries again on later
                // calls if it did not.
                skyrimLoaded_ = true;
            }
        }
        return last;
    }
    if (gameId == kFallout4) {
        fallout4Strings1_.clear();
        auto loose = FindFallout4Strings(data + "Fallout4.esm", false, looseName, unused, entryPath);
        std::int32_t last = ParseStrings(loose, fallout4Strings1_, true, looseName, kLogOrange);
        // Marked loaded even when nothing was found; the second table is never filled here.
        fallout4Loaded_ = true;
        return last;
    }
    return 0;
}

bool PluginReader::GameStringsLoaded(std::string_view gameId) const
{
    if (gameId == kSkyrim)
        return skyrimLoaded_;
    if (gameId == kFallout4)
        return fallout4Loaded_;
    // Games without tables report loaded, so nothing tries to load them.
    return true;
}

bool PluginReader::HasGameStrings(std::string_view gameId) const
{
    if (gameId == kSkyrim)
        return !skyrimStrings1_.empty() || !skyrimStrings2_.empty();
    if (gameId == kFallout4)
        return !fallout4Strings1_.empty() || !fallout4Strings2_.empty();
    return false;
}

// Uses the host's current game rather than a passed id.
const std::vector<std::uint8_t>* PluginReader::FindGameString(std::uint32_t id, std::int32_t kind) const
{
    const std::string game = Host().CurrentGameId();
    const std::vector<std::uint8_t>* text = nullptr;
    if (game == kSkyrim) {
        // Kind 2 skips the first table and kind 1 the second; any other value searches the first,
        // then the second.
        if (kind != 2)
            text = FindString(skyrimStrings1_, id);
        if (!text && kind != 1)
            text = FindString(skyrimStrings2_, id);
    } else if (game == kFallout4) {
        // Fallout 4 has one table to search, whatever the kind.
        text = FindString(fallout4Strings1_, id);
    }
    return text;
}

std::vector<std::uint8_t> PluginReader::LookupGameString(std::uint32_t id, std::int32_t kind) const
{
    const std::vector<std::uint8_t>* text = FindGameString(id, kind);
    // A missing name falls back to the id's own bytes, so callers always get something to show.
    return text ? *text : IdBytes(id);
}

void PluginReader::OpenCache(PluginCache& cache)
{
    cache.Open(path_, header_, Host().StatFile(path_));
    // References let LoadGameStrings fill the very members handed to the cache.
    struct GameTables {
        std::string_view id;
        std::string_view mainMaster;
        bool& loaded;
        StringTable& table1;
        StringTable& table2;
    };
    const std::string game = Host().CurrentGameId();
    for (const GameTables& g : {GameTables{kSkyrim, "skyrim.esm", skyrimLoaded_, skyrimStrings1_, skyrimStrings2_},
                                GameTables{kFallout4, "fallout4.esm", fallout4Loaded_, fallout4Strings1_,
                                           fallout4Strings2_}}) {
        // Only the entry for the current game does anything, so other games open the cache without
        // tables.
        if (game != g.id)
            continue;
        // Only the file name is compared, in lower case, so the folder does not matter.
        if (LowerArchiveText(FileNameOfPath(path_)) == g.mainMaster) {
            // The game's main master is named by the game's own tables.
            if (!g.loaded)
                LoadGameStrings(g.id);
            // Game tables are loaded at most once, and are then shared by every cache of that
            // master.
            cache.SetStringTables(g.table1, g.table2);
        } else {
            // Other plug-ins reload their own tables on each call.
            LoadPluginStrings(g.id);
            cache.SetStringTables(pluginStringsFile_, pluginStringsArchive_);
        }
    }
}
