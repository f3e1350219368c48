/*
 * Holds a constant table of five games (id, long name, two Chinese-encoded names, program and
 * loader) and copies it into the shared per-game lists. It then builds each game's folders, code
 * page, archive options and ArchiveSet from the settings file, the registry and the folders around
 * the current one. FillGameTable must run before FillGamePathSet, which loops over gGameIds. Both
 * functions clear their lists first, so calling them again rebuilds the lists instead of
 * appending. GameInstalledIn and GameFolderHoldsGame then check the filled folders against the
 * table's programs on disk.
 */
#include "GameTable.h"
#include "core/files/FileSearch.h"

#include "core/text/CodePage.h"
#include "core/files/FileInfo.h"
#include "core/settings/IniDocument.h"
#include "core/files/PathHelpers.h"
#include "core/files/Registry.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/archive/ArchiveText.h"
#include "gamedata/game/GamePathSet.h"
#include "orvane/shell/NifViewerFolders.h"

#include <array>
#include <filesystem>
#include <shlobj.h>

std::vector<std::string> gGameLongNames;
std::vector<std::string> gGameNamesGbk;
std::vector<std::string> gGameNamesBig5;
std::vector<std::string> gGameExeNames;
std::vector<std::string> gGameLoaderNames;
// These are the defaults until FillGamePathSet reads [BSAreadSettings]. NotPreloaded and
// AutoModMainBsa turn on only for the value "1", while AutoModBsa turns off only for "0".
bool gNotPreloaded = false;
bool gAutoModBsa = true;
bool gAutoModMainBsa = false;

namespace {

// One game's constant strings. The row order is the game index shared by every parallel list and
// by GameInstalledIn.
struct GameRow {
    const char* id;
    const char* longName;
    const char* nameGbk;
    const char* nameBig5;
    const char* exe;
    const char* loader;
};

// Names in GBK: 辐射４, 上古卷轴５天际, 辐射：新维加斯, 辐射３, 上古卷轴４湮灭; in Big5: 輻射４,
// 上古卷軸５天際, 輻射﹕新維加斯, 輻射３, 上古卷軸４湮滅.
constexpr std::array<GameRow, kGameCount> kGames = {{
    {"Fallout4", "Fallout IV", "\xB7\xF8\xC9\xE4\xA3\xB4", "\xBF\xE7\xAE\x67\xA2\xB3", "Fallout4.exe", "f4se_loader.exe"},
    {"Skyrim", "The Elder Scrolls V : Skyrim", "\xC9\xCF\xB9\xC5\xBE\xED\xD6\xE1\xA3\xB5\xCC\xEC\xBC\xCA",
     "\xA4\x57\xA5\x6A\xA8\xF7\xB6\x62\xA2\xB4\xA4\xD1\xBB\xDA", "TESV.exe", "skse_loader.exe"},
    {"FalloutNV", "Fallout : New Vegas", "\xB7\xF8\xC9\xE4\xA3\xBA\xD0\xC2\xCE\xAC\xBC\xD3\xCB\xB9",
     "\xBF\xE7\xAE\x67\xA1\x52\xB7\x73\xBA\xFB\xA5\x5B\xB4\xB5", "FalloutNV.exe", "nvse_loader.exe"},
    {"Fallout3", "Fallout III", "\xB7\xF8\xC9\xE4\xA3\xB3", "\xBF\xE7\xAE\x67\xA2\xB2", "Fallout3.exe", "fose_loader.exe"},
    {"Oblivion", "The Elder Scrolls IV : Oblivion", "\xC9\xCF\xB9\xC5\xBE\xED\xD6\xE1\xA3\xB4\xE4\xCE\xC3\xF0",
     "\xA4\x57\xA5\x6A\xA8\xF7\xB6\x62\xA2\xB3\xB4\xF3\xB7\xC0", "Oblivion.exe", "obse_loader.exe"},
}};

} // namespace

bool IsSkyrimSpecialEdition(const std::string& gameFolder)
{
    return FileExists(gameFolder.empty() ? std::string() : gameFolder + "SkyrimSE.exe");
}

bool GameInstalledIn(int game, const std::string& gameFolder)
{
    // Out-of-range indices and an empty folder are refused before kGames is indexed. The program
    // name is appended directly, so the folder must already end in a backslash.
    if (game < 0 || game >= kGameCount || gameFolder.empty())
        return false;
    return FileExists(gameFolder + kGames[std::size_t(game)].exe) ||
           (std::string_view(kGames[std::size_t(game)].id) == "Skyrim" && IsSkyrimSpecialEdition(gameFolder));
}

bool GameFolderHoldsGame(int game)
{
    const std::size_t g = std::size_t(game);
    // An index beyond either list means no, as does an unset Data folder. Both lists are empty
    // before FillGamePathSet has run.
    if (game < 0 || g >= gDataFolders.size() || g >= gGameFolders.size() || gDataFolders[g].empty())
        return false;
    std::error_code error;
    if (!std::filesystem::is_directory(FsPathOf(gDataFolders[g]), error))
        return false;
    // anyGame records whether the folder holds any table program. A folder holding none, such as
    // one with only a renamed program, is accepted for every game; otherwise only the game whose
    // own program is there qualifies. For example, a folder with Fallout4.exe holds game 0 but not
    // Skyrim (1).
    bool anyGame = false;
    for (int i = 0; i < kGameCount; ++i)
        anyGame = anyGame || GameInstalledIn(i, gGameFolders[g]);
    return !anyGame || GameInstalledIn(game, gGameFolders[g]);
}

namespace {

struct DefaultArchives {
    const char* id;
    std::vector<std::string> names;
};

const std::vector<DefaultArchives>& DefaultArchiveTable()
{
    // The list is built on first use. A leading "-" marks a name that is known but not preloaded.
    // For each id, the order here is the order written into gArchiveLists.
    static const std::vector<DefaultArchives> table = {
        {"Fallout4",
         {"-Fallout4 - Animations.ba2", "-Fallout4 - Interface.ba2", "-Fallout4 - Misc.ba2", "-Fallout4 - Shaders.ba2",
          "Fallout4 - Sounds.ba2", "-Fallout4 - Startup.ba2", "Fallout4 - Textures1.ba2", "Fallout4 - Textures2.ba2",
          "Fallout4 - Textures3.ba2", "Fallout4 - Textures4.ba2", "Fallout4 - Textures5.ba2", "Fallout4 - Textures6.ba2",
          "Fallout4 - Textures7.ba2", "Fallout4 - Textures8.ba2", "Fallout4 - Textures9.ba2", "-Fallout4 - Voices.ba2",
          "-Fallout4 - Materials.ba2", "Fallout4 - Meshes.ba2", "Fallout4 - MeshesExtra.ba2"}},
        {"Skyrim",
         {"Skyrim - Meshes.bsa", "Skyrim - Textures.bsa", "Skyrim - Sounds.bsa", "Skyrim - Interface.bsa",
          "-Skyrim - Animations.bsa", "-Skyrim - Shaders.bsa", "-Skyrim - Voices.bsa", "-Skyrim - VoicesExtra.bsa"}},
        {"FalloutNV",
         {"Fallout - Meshes.bsa", "Fallout - Textures.bsa", "Fallout - Textures2.bsa", "Fallout - Sound.bsa",
          "-Fallout - Voices1.bsa", "-Fallout - Misc.bsa"}},
        {"Fallout3",
         {"Fallout - Meshes.bsa", "Fallout - Textures.bsa", "Fallout - Sound.bsa", "-Fallout - Voices.bsa",
          "-Fallout - MenuVoices.bsa", "-Fallout - Misc.bsa"}},
        {"Oblivion",
         {"Oblivion - Meshes.bsa", "Oblivion - Textures - Compressed.bsa", "Oblivion - Sounds.bsa",
          "-Oblivion - Voices1.bsa", "-Oblivion - Voices2.bsa", "-Oblivion - Misc.bsa"}},
    };
    return table;
}

// The current folder, its parent or its grandparent, whichever first holds one of the five
// games' executables (with "\" appended); else the grandparent as it is.
std::string SearchGameFolder()
{
    std::string folder = GetCurrentFolder();
    // Checks three levels by calling ParentFolder twice. The fallback is therefore the grandparent
    // without a trailing backslash, which GameFolder appends.
    for (int level = 0; level < 3; ++level) {
        for (const GameRow& g : kGames)
            if (FileExists(folder + "\\" + g.exe))
                return folder + "\\";
        if (level < 2)
            folder = ParentFolder(folder);
    }
    return folder;
}

// Folders in [Path<id>] are UTF-8 like the rest of the settings file; the program keeps
// paths in the system code page.
std::string PathSetting(const std::string& id, std::string_view key)
{
    // Keys "1", "2" and "3" of [Path<id>] hold the game, plugins.txt and My Games folders. Callers
    // treat an empty result as unset.
    return ConvertTextCodePage(ReadSetting("Path" + id, key), 65001, 0);
}

std::string GameFolder(const std::string& id, std::string& searched)
{
    std::string value = PathSetting(id, "1");
    if (value.empty())
        value = RegistryReadText(4, "SOFTWARE\\Bethesda Softworks\\" + id, "Installed Path");
    if (value.empty()) {
        // FillGamePathSet shares searched across all games, so the disk search runs once per fill
        // unless it returns empty. Every game without a setting or registry entry gets that same
        // folder.
        if (searched.empty())
            searched = SearchGameFolder();
        value = searched;
    }
    // Guarantees the trailing backslash that "Data\" is appended to. An empty value becomes a lone
    // "\".
    if (value.empty() || value.back() != '\\')
        value += '\\';
    return value;
}

std::uint32_t GameCodePage(const std::string& id)
{
    // A code page the system does not know (or a UTF-16 one) would turn every name into
    // nothing: such a setting counts as absent.
    const auto value = std::uint32_t(ParseIntText(ReadSetting("CodePage", id)));
    if (IsEightBitCodePage(value))
        return value;
    // For example, Oblivion=1251 is kept, while Skyrim=0, FalloutNV=1200 or Fallout3=54321 fall
    // back here. Skyrim and Fallout 4 fall back to UTF-8, and the others fall back to the
    // program's code page.
    return id == "Skyrim" || id == "Fallout4" ? 65001 : gProgramCodePage;
}

} // namespace

void FillGameTable()
{
    gGameIds.clear();
    gGameLongNames.clear();
    gGameNamesGbk.clear();
    gGameNamesBig5.clear();
    gGameExeNames.clear();
    gGameLoaderNames.clear();
    for (const GameRow& g : kGames) {
        gGameIds.emplace_back(g.id);
        gGameLongNames.emplace_back(g.longName);
        gGameNamesGbk.emplace_back(g.nameGbk);
        gGameNamesBig5.emplace_back(g.nameBig5);
        gGameExeNames.emplace_back(g.exe);
        gGameLoaderNames.emplace_back(g.loader);
    }
}

void DefaultArchiveList(std::string_view gameId, std::vector<std::string>& list)
{
    // With unique ids at most one row matches, and no match leaves list untouched.
    for (const DefaultArchives& d : DefaultArchiveTable())
        if (d.id == gameId)
            list = d.names;
}

void FillGamePathSet()
{
    // Each work folder is the temp folder plus "<id>OrvTemp", for example "Fallout3OrvTemp", with
    // no separator inserted between them.
    const std::string temp = GetTempFolder();
    gGameTempFolders.clear();
    for (const std::string& id : gGameIds)
        gGameTempFolders.push_back(temp + id + "OrvTemp");
    AddNifViewerTextureFolders(gGameTempFolders);

    gGameCodePages.clear();
    for (const std::string& id : gGameIds)
        gGameCodePages.push_back(GameCodePage(id));

    gGameFolders.clear();
    gDataFolders.clear();
    gPluginsTxtFolders.clear();
    gMyGamesFolders.clear();
    std::string searched;
    const std::string localAppData = GetSpecialFolder(CSIDL_LOCAL_APPDATA);
    const std::string documents = GetSpecialFolder(CSIDL_PERSONAL);
    for (const std::string& id : gGameIds) {
        gGameFolders.push_back(GameFolder(id, searched));
        gDataFolders.push_back(gGameFolders.back() + "Data\\");
        std::string plugins = PathSetting(id, "2");
        if (plugins.empty())
            plugins = localAppData.empty() ? "\\" : localAppData + "\\" + id + "\\";
        gPluginsTxtFolders.push_back(plugins);
        std::string myGames = PathSetting(id, "3");
        if (myGames.empty())
            myGames = documents.empty() ? "\\" : documents + "\\My Games\\" + id + "\\";
        gMyGamesFolders.push_back(myGames);
    }

    gNotPreloaded = ReadSetting("BSAreadSettings", "NotPreloaded") == "1";
    gAutoModBsa = ReadSetting("BSAreadSettings", "AutoModBsa") != "0";
    gAutoModMainBsa = ReadSetting("BSAreadSettings", "AutoModMainBsa") == "1";

    // These calls keep gArchiveLists and gArchiveSets index-aligned with gGameIds. Clearing before
    // resizing drops every ArchiveSet left from an earlier fill.
    gArchiveLists.assign(gGameIds.size(), std::string());
    gArchiveSets.clear();
    gArchiveSets.resize(gGameIds.size());
    for (std::size_t i = 0; i < gGameIds.size(); ++i) {
        gArchiveLists[i] = ReadSetting("BSAreadSettings", gGameIds[i]);
        std::vector<std::string> names;
        for (std::string_view part : SplitArchivePath(gArchiveLists[i], '|'))
            names.emplace_back(part);
        // With no setting, the default names replace names and are written back with a '|' after
        // each. Skyrim, for example, gives eight names and a string ending in "|". A list from the
        // settings is kept exactly as written.
        if (gArchiveLists[i].empty()) {
            DefaultArchiveList(gGameIds[i], names);
            for (const std::string& name : names)
                if (!name.empty())
                    gArchiveLists[i] += name + "|";
        }
        gArchiveSets[i].SetDataFolder(gDataFolders[i]);
        // With NotPreloaded=1 the set knows only its Data folder, though gArchiveLists is still
        // filled.
        if (!gNotPreloaded)
            gArchiveSets[i].SetArchiveNames(std::move(names));
    }
}
