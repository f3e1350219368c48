// The command items of TypeCodeBox's menu on the real main window: what the user chooses is
// what the type tabs generate, whatever tabs are visited between.
#include "orvane/codegen/ConsoleCodeBuilder.h"
#include "orvane/codegen/RecordActions.h"
#include "orvane/shell/OrvaneFixture_test.h"

#include "gamedata/testing/PluginWriter.h"
#include "orvane/shell/MainMenus.h"

namespace {

using namespace orvane_fixture;
using namespace plugin_writer;

// Checks on the real main window that a command chosen from TypeCodeBox's menu stays the user's
// choice while other type tabs are visited. SetUp scans one plug-in with records of several types
// into a ScanWindow. Each row of kItems names a tab whose type offers a command, the menu id to
// send, the bit expected in gTypeCodeCommand and the verb expected in the code text. The test
// sends each id as the menu would, visits the other tabs, then returns to the ALL tab and the
// first tab, where the same command must again be checked and generated.
struct CommandItem {
    const char* tab;  // a tab whose type offers the command
    int id;
    std::uint32_t bit;
    const char* verb;
};
constexpr CommandItem kItems[] = {
    {"ARMO", kMenuAddFormIdCommand, kCmdAdd, "additem"},
    {"ARMO", kMenuEquipFormIdCommand, kCmdEquip, "equipitem"},
    {"ARMO", kMenuRemoveFormIdCommand, kCmdRemove, "removeitem"},
    {"ARMO", kMenuPlaceatmeCommand, kCmdPlaceatme, "placeatme"},
    {"AVIF", kMenuSetAVCommand, kCmdSetAV, "setav"},
    {"SKIL", kMenuSetACCommand, kCmdSetAC, "setac"},
    {"SKIL", kMenuModPcSCommand, kCmdModpcs, "modpcs"},
    {"AVIF", kMenuModPcACommand, kCmdModpca, "modpca"},
    {"AVIF", kMenuForceAVCommand, kCmdForceAV, "forceav"},
    {"ACHR", kMenuMoveToCommand, kCmdMoveTo, "moveto"},
    {"NPC_", kMenuSetEssentialCommand, kCmdSetEssential, "setessential"},
    {"ACHR", kMenuPridCommand, kCmdPrid, "prid"},
};

class TypeCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = std::make_unique<ScanWindow>(true);
        InstallScanSeams();
        InstallCodegenSeams();
        const Layout l{true};
        Bytes armor = Record(l, "ARMO", 0x01000800, ItemData("Cuirass", "Cuirass", 5));
        Bytes health = Record(l, "AVIF", 0x01000810, Cat({SubZ("EDID", "AVHealth")}));
        Bytes skill = Record(l, "SKIL", 0x01000820, Cat({SubZ("EDID", "SkillSmithing")}));
        Bytes npc = Record(l, "NPC_", 0x01000A00, Cat({SubZ("EDID", "Lydia"), SubZ("FULL", "Lydia"), Sub("ACBS", Bytes(4, 1))}));
        HeaderSpec h;
        h.masters = {"Oblivion.esm"};
        // The ACHR reference in the cell group points at the NPC_ record's form id 0x01000A00.
        w->Put("Mod.esp", Plugin(l, h, {TopGroup(l, "ARMO", armor), TopGroup(l, "AVIF", health), TopGroup(l, "SKIL", skill),
                                       TopGroup(l, "NPC_", npc), CellGroup(l, 0x01000C00, {{"ACHR", 0x01000C01, 0x01000A00}}, {})}));
        // Mod.esp is listed checked at index 05; its master Oblivion.esm is listed unchecked.
        w->List({{"Mod.esp", "05"}, {"Oblivion.esm", "00", false}});
        // The filter is narrowed only for this scan and restored right after it, so later steps
        // see the default record types.
        gTypeFilter = "ARMO|AVIF|SKIL|NPC_";
        w->Scan();
        gTypeFilter = gDefaultRecordTypes;
        SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_CHECKED, 0);    // Show code text
        SendMessageW(gOptionButtons[1], BM_SETCHECK, BST_UNCHECKED, 0);  // no "player."
    }
    void TearDown() override { w.reset(); }

    // The command items in the menu that carry a check mark.
    static std::vector<int> CheckedItems()
    {
        HMENU menu = MainMenuHandle(MainMenu::TypeCode);
        std::vector<int> out;
        for (const CommandItem& item : kItems) {
            // GetMenuState returns UINT(-1) for an id absent from the menu; testing that first
            // keeps an absent item from counting as checked through its all-set bits.
            UINT state = GetMenuState(menu, UINT(item.id), MF_BYCOMMAND);
            if (state != UINT(-1) && (state & MF_CHECKED))
                out.push_back(item.id);
        }
        return out;
    }
    static bool Generates(const char* verb)
    {
        // The verb must open a line after the first and be followed by a space, so lines of
        // "modpcs" never satisfy a check for "modpca".
        return WindowText(gForm.TypeCodeBox).find(std::string("\n") + verb + " ") != std::string::npos;
    }

    std::unique_ptr<ScanWindow> w;
};

TEST_F(TypeCommands, TheChosenCommandComesBackAfterTabsThatLackIt)
{
    // The inner loop visits five type tabs, so the scan must have yielded exactly five types.
    ASSERT_EQ(gTypeCounts.size(), 5u);
    for (const CommandItem& item : kItems) {
        ShowTypeTab(item.tab);
        SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(item.id, 0), 0);  // as the menu does
        EXPECT_EQ(gTypeCodeCommand, item.bit) << item.verb;
        EXPECT_EQ(CheckedItems(), std::vector<int>{item.id}) << item.verb;
        EXPECT_TRUE(Generates(item.verb)) << item.verb << "\n" << WindowText(gForm.TypeCodeBox);
        // Tabs of other types move the command to one of theirs ...
        for (const char* other : {"NPC_", "ACHR", "ARMO", "SKIL", "AVIF"}) {
            ShowTypeTab(other);
            // Another tab may not offer the chosen command and may check one of its own, but
            // exactly one item must be checked.
            EXPECT_EQ(CheckedItems().size(), 1u) << item.verb << " on " << other;
        }
        // ... and "ALL" and the first tab give the chosen one again.
        for (const char* back : {"", item.tab}) {
            // The empty name selects the ALL tab.
            ShowTypeTab(back);
            EXPECT_EQ(gTypeCodeCommand, item.bit) << item.verb << " back on '" << back << "'";
            EXPECT_EQ(CheckedItems(), std::vector<int>{item.id}) << item.verb << " back on '" << back << "'";
            EXPECT_TRUE(Generates(item.verb)) << item.verb << " back on '" << back << "'";
        }
    }
}

} // namespace
