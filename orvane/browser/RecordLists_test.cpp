// The record lists and type tabs on the real main window after a scan of generated plug-ins.
#include "orvane/browser/RecordLists.h"
#include "orvane/shell/OrvaneFixture_test.h"

#include "orvane/browser/MenuItemGroup.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/game/CurrentGamePluginHost.h"
#include "gamedata/testing/ArchiveWriter.h"
#include "gamedata/testing/PluginWriter.h"
#include "orvane/shell/MainMenus.h"

#include <gtest/gtest.h>

namespace {

using namespace orvane_fixture;
using namespace plugin_writer;

// True when an item with this command id is in the menu: GetMenuState returns UINT(-1) for an id
// it cannot find.
bool InMenu(HMENU menu, int id)
{
    return GetMenuState(menu, UINT(id), MF_BYCOMMAND) != UINT(-1);
}

// Command ids in position order. Separators show up as 0, the id they were appended with.
std::vector<int> MenuIds(HMENU menu)
{
    std::vector<int> ids;
    for (int p = 0; p < GetMenuItemCount(menu); ++p)
        ids.push_back(int(GetMenuItemID(menu, p)));
    return ids;
}

// The menu has a lone item (2) between separators and a radio run (10 to 12, with 11 checked)
// between separators. Hiding parts of both runs and showing them again must put each item back
// where it was.
TEST(MenuItemGroup, TwoRunsOfOneMenuKeepTheirPlacesAndTheirCheckMarks)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"Find");
    AppendMenuW(menu, MF_STRING, 2, L"Go");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 3, L"Open");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // Added with InsertMenuItemW so that each item carries the MFT_RADIOCHECK type that the last
    // check looks for.
    for (UINT id : {10u, 11u, 12u}) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.fType = MFT_RADIOCHECK;
        info.wID = id;
        wchar_t text[] = L"cmd";
        info.dwTypeData = text;
        InsertMenuItemW(menu, UINT(GetMenuItemCount(menu)), TRUE, &info);
    }
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 4, L"Copy");
    CheckMenuRadioItem(menu, 10, 12, 11, MF_BYCOMMAND);

    // Capture remembers the given items. Show takes one flag per captured item, in the order they
    // were captured.
    MenuItemGroup go, commands;
    go.Capture(menu, {2});
    commands.Capture(menu, {10, 11, 12});
    go.Show({false});
    commands.Show({true, false, true});
    // The separators stay when their neighbours go: 2 and 11 are gone, and the rest keep their
    // order.
    EXPECT_EQ(MenuIds(menu), (std::vector<int>{1, 0, 3, 0, 10, 12, 0, 4}));
    // Shown in the reverse order of hiding, yet each item lands in its old place.
    commands.Show({true, true, true});
    go.Show({true});
    EXPECT_EQ(MenuIds(menu), (std::vector<int>{1, 2, 0, 3, 0, 10, 11, 12, 0, 4}));
    // The radio mark went out with its item and came back with it.
    EXPECT_TRUE(GetMenuState(menu, 11, MF_BYCOMMAND) & MF_CHECKED);
    // The item's radio-check type came back along with its checked state.
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoW(menu, 11, FALSE, &info);
    EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
    DestroyMenu(menu);
}

// A scan of an Oblivion plug-in with an armour, an NPC and a cell where the NPC stands.
class RecordTabs : public ::testing::Test {
protected:
    // The filter is set to ARMO|NPC_ just for the scan and restored afterwards, so later tests see
    // the default types. Mod.esp is listed at load index 05 and its master at 00.
    void SetUp() override
    {
        w = std::make_unique<ScanWindow>(true);
        const Layout l{true};
        Bytes armorData(6, 0);
        PatchU32(armorData, 2, 90);  // Oblivion's ARMO DATA: value at 2
        Bytes armor = Record(l, "ARMO", 0x01000800,
                             Cat({SubZ("EDID", "Cuirass"), SubZ("FULL", "Cuirass"), Sub("DATA", armorData)}));
        Bytes npc = Record(l, "NPC_", 0x01000A00, Cat({SubZ("EDID", "Lydia"), SubZ("FULL", "Lydia"), Sub("ACBS", Bytes(4, 1))}));
        HeaderSpec h;
        h.masters = {"Oblivion.esm"};
        // One ACHR in a cell whose base is the NPC above. BuildCacheRows adds it as a placed-actor
        // row because NPC_ is in the filter, even though ACHR is not.
        w->Put("Mod.esp", Plugin(l, h, {TopGroup(l, "ARMO", armor), TopGroup(l, "NPC_", npc),
                                       CellGroup(l, 0x01000C00, {{"ACHR", 0x01000C01, 0x01000A00}}, {})}));
        w->List({{"Mod.esp", "05"}, {"Oblivion.esm", "00", false}});
        gTypeFilter = "ARMO|NPC_";
        w->Scan();
        gTypeFilter = gDefaultRecordTypes;
    }
    void TearDown() override { w.reset(); }


    std::unique_ptr<ScanWindow> w;
};

TEST_F(RecordTabs, GoToNpcIsOfferedOnlyOnThePlacedActorsTab)
{
    // Three types are counted: ARMO, NPC_, and the ACHR added after the NPC_ group.
    ASSERT_EQ(gTypeCounts.size(), 3u);
    HMENU menu = MainMenuHandle(MainMenu::Record);
    const int goToNpc = kMenuGoToNpc;
    // Each step checks option button 0 as the code view or not, then shows a tab. Go to NPC is
    // expected only on ACHR without the code view. Returning to ACHR after NPC_ checks that the
    // command comes back.
    const struct {
        const char* tab;  // "" for "ALL"
        bool codeView;
        bool offered;
    } steps[] = {{"", false, false},     {"ARMO", false, false}, {"ACHR", false, true}, {"NPC_", false, false},
                 {"ACHR", false, true},  {"ACHR", true, false},  {"", false, false}};
    for (const auto& s : steps) {
        SendMessageW(gOptionButtons[0], BM_SETCHECK, s.codeView ? BST_CHECKED : BST_UNCHECKED, 0);
        ShowTypeTab(s.tab);
        EXPECT_EQ(InMenu(menu, goToNpc), s.offered) << s.tab << " " << s.codeView;
    }
}

// For the list's own font and a 22-pixel Tahoma, every FormID cell on the ALL, ARMO and ACHR tabs
// must fit its column with 12 pixels to spare.
TEST_F(RecordTabs, FormIdCellsAreNeverCutInTheUiFontOrALargerOne)
{
    const HFONT uiFont = reinterpret_cast<HFONT>(SendMessageW(gForm.RecordList, WM_GETFONT, 0, 0));
    const HFONT big = CreateFontW(-22, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    for (HFONT font : {uiFont, big}) {
        for (HWND list : {gForm.RecordList, gForm.TypeRecordList})
            SendMessageW(list, WM_SETFONT, WPARAM(font), TRUE);
        for (const char* tab : {"", "ARMO", "ACHR"}) {
            ShowTypeTab(tab);
            HWND list = VisibleRecordList();
            ASSERT_NE(list, nullptr);
            ASSERT_GT(ListViewGetItemCount(list), 0);
            for (int r = 0; r < ListViewGetItemCount(list); ++r) {
                std::wstring id = ListViewGetItemText(list, r, kColFormId).WStr();
                // The FormID text is always 8 characters: the load-order index overlaid on the hex
                // FormID.
                ASSERT_EQ(id.size(), 8u);
                const int text = ListView_GetStringWidth(list, id.c_str());
                EXPECT_GE(ListView_GetColumnWidth(list, kColFormId), text + 12) << tab << " row " << r << " font " << font;
            }
        }
    }
    // The lists go back to the UI font before big is deleted, since they still hold it.
    for (HWND list : {gForm.RecordList, gForm.TypeRecordList})
        SendMessageW(list, WM_SETFONT, WPARAM(uiFont), FALSE);
    DeleteObject(big);
}

// Fallout 4 rows: the expected Info2 texts map BOD2 bit n to slot 30 + n. For example, 0x800 is
// bit 11, shown as 41.LongHair, and 0x80000000 is bit 31, shown as 61.FX01.
TEST(Fallout4Rows, ArmourShowsItsBod2SlotsAndAWeaponNoDamage)
{
    ScanWindow w(true);
    gCurrentGame = 0;
    gCurrentGameId = "Fallout4";
    gGameFolders[0] = w.GameFolder();
    gGameCodePages[0] = 1252;
    gArchiveLists[0] = "";
    const struct {
        std::uint32_t bod2;
        const char* biped;
    } armours[] = {{0x4, "32.BODY"}, {0x1 | 0x2 | 0x800, "30.HEAD|31.Hair|41.LongHair"}, {0x80000000, "61.FX01"}};
    const Layout l{false};
    Bytes records;
    for (std::uint32_t i = 0; i < std::size(armours); ++i) {
        Bytes r = Record(l, "ARMO", 0x01000800 + i,
                         Cat({SubZ("EDID", "Armour" + std::to_string(i)), SubU32("BOD2", armours[i].bod2), Sub("DATA", U32Bytes(7))}));
        records.insert(records.end(), r.begin(), r.end());
    }
    // Byte 8 of the weapon's DATA is set, but Info2 is expected to stay empty, so no damage is
    // shown for this game.
    Bytes weaponData(10, 0);
    weaponData[8] = 9;
    Bytes weapon = Record(l, "WEAP", 0x01000900, Cat({SubZ("EDID", "Pipe"), SubZ("FULL", "Pipe"), Sub("DATA", weaponData)}));
    HeaderSpec h;
    h.masters = {"Fallout4.esm"};
    w.Put("Mod.esp", Plugin(l, h, {TopGroup(l, "ARMO", records), TopGroup(l, "WEAP", weapon)}));
    w.List({{"Mod.esp", "02"}, {"Fallout4.esm", "00", false}});
    gTypeFilter = "ARMO|WEAP";
    w.Scan();
    gTypeFilter = gDefaultRecordTypes;

    ASSERT_EQ(gTypeCounts.size(), 2u);
    // Tab 0 is ALL, 1 is ARMO and 2 is WEAP. TabCtrl_SetCurSel sends no selection-change
    // notification, so the handler is called directly.
    TabCtrl_SetCurSel(gForm.RecordTypeTabs, 1);
    OnRecordTypeTabChanged();
    ASSERT_EQ(ListViewGetItemCount(gForm.TypeRecordList), int(std::size(armours)));
    for (int i = 0; i < int(std::size(armours)); ++i) {
        EXPECT_EQ(ScanWindow::ListCell(gForm.TypeRecordList, i, kColInfo2), armours[i].biped) << i;
        EXPECT_EQ(ScanWindow::ListCell(gForm.TypeRecordList, i, kColInfo1), "7") << i;
    }
    TabCtrl_SetCurSel(gForm.RecordTypeTabs, 2);
    OnRecordTypeTabChanged();
    ASSERT_EQ(ListViewGetItemCount(gForm.TypeRecordList), 1);
    EXPECT_EQ(ScanWindow::ListCell(gForm.TypeRecordList, 0, kColInfo2), "");
}

// A localized Skyrim plug-in whose English table lies loose in Data\\Strings, as an unpacked
// mod has it, and, in the second case, also in the plug-in's own archive.
TEST(LocalizedNames, LooseSkyrimTablesNameTheRowsAndWinOverTheArchive)
{
    // Two passes. The second also puts a table in Mod.bsa that shares id 1 with the loose table
    // and adds id 3. The expected names show that the loose text wins for id 1, id 3 is named only
    // from the archive, and id 4, which no table holds, stays empty.
    for (bool archived : {false, true}) {
        ScanWindow w(true);
        InstallCurrentGamePluginHost();
        gPluginReader.SetHost(nullptr);  // an earlier scan of this process left its host set
        gCurrentGame = 1;
        gCurrentGameId = "Skyrim";
        gGameFolders[1] = w.GameFolder();
        gDataFolders[1] = w.GameFolder() + "Data\\";
        gGameCodePages[1] = 1252;
        gArchiveLists[1] = "";
        gArchiveSets[1] = ArchiveSet();
        gArchiveSets[1].SetDataFolder(gDataFolders[1]);
        const Layout l{false};
        HeaderSpec h;
        h.flags = 0x80;
        h.masters = {"Skyrim.esm"};
        Bytes items;
        for (std::uint32_t id = 1; id <= 4; ++id) {
            Bytes r = Record(l, "MISC", 0x01000800 + id, LocalizedItemData("Item" + std::to_string(id), id, 5));
            items.insert(items.end(), r.begin(), r.end());
        }
        w.Put("Mod.esp", Plugin(l, h, {TopGroup(l, "MISC", items)}));
        w.Put("Strings/Mod_English.STRINGS", StringsFile({{1, "Loose gem"}, {2, "Loose ring"}}));
        if (archived) {
            auto strings = StringsFile({{1, "Archived gem"}, {3, "Archived coin"}});
            w.Put("Mod.bsa", WriteBsa({{"strings", "mod_english.strings", strings}}).bytes);
        }
        w.List({{"Mod.esp", "03"}, {"Skyrim.esm", "00", false}});
        gTypeFilter = "MISC";
        w.Scan();
        gTypeFilter = gDefaultRecordTypes;

        ASSERT_EQ(gAllRecordsView.Count(), 4) << archived;
        const std::vector<std::string> names = w.Column(kColName);
        const std::vector<std::string> english = w.Column(kColEnglish);
        // The English column matches the names because the only tables are the English ones.
        const std::vector<std::string> want = {"Loose gem", "Loose ring", archived ? "Archived coin" : "", ""};
        EXPECT_EQ(names, want) << archived;
        EXPECT_EQ(english, want) << archived;
        // The archive set is cleared so that later tests in this process do not find Mod.bsa.
        gArchiveSets[1] = ArchiveSet();
    }
}

} // namespace
