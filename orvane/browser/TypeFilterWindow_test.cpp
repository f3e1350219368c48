// The record-type filter window on the real main window: what it opens with, what its
// buttons do, what "OK" stores and what the next scan then reads.
#include "orvane/browser/TypeFilterWindow.h"
#include "orvane/shell/OrvaneFixture_test.h"

#include "orvane/browser/BrowserSeams.h"
#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/browser/RecordLists.h"
#include "orvane/browser/RecordTypeTable.h"

#include "core/settings/IniDocument.h"
#include "core/testing/TestSupport.h"
#include "core/text/CodePage.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/testing/PluginWriter.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/StartRoutine.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace orvane_fixture;

// Maps a signature to its type button's command id, which is its table index plus one, so the
// first row has id 1 and the 138th has id 138. The match is exact and case-sensitive, and an
// unknown signature gives 0.
int TypeId(std::string_view signature)
{
    for (std::size_t i = 0; i < FilterRecordTypes.size(); ++i)
        if (FilterRecordTypes[i].signature == signature)
            return int(i) + 1;
    return 0;
}

bool IsChecked(int id)
{
    // Both queries take a command id, not a button index.
    return SendMessageW(gTypeFilterToolbar, TB_ISBUTTONCHECKED, WPARAM(id), 0) != 0;
}

bool IsHidden(int id)
{
    return SendMessageW(gTypeFilterToolbar, TB_ISBUTTONHIDDEN, WPARAM(id), 0) != 0;
}

// The checked type buttons in table order, "|"-joined.
std::string CheckedTypes()
{
    // The bar goes only between pieces, so with nothing checked the result is "".
    std::string out;
    for (std::size_t i = 0; i < FilterRecordTypes.size(); ++i)
        if (IsChecked(int(i) + 1))
            out += (out.empty() ? "" : "|") + FilterRecordTypes[i].signature;
    return out;
}

// Splits a "|"-joined filter into its non-empty pieces and sorts them, so two filters compare
// equal whatever order they list their types in. For example, "A||B" gives "A" and "B", and ""
// gives an empty vector.
std::vector<std::string> Sorted(std::string_view filter)
{
    std::vector<std::string> pieces;
    // The <= bound lets the piece after the last bar be read, and std::min turns npos into the end
    // of the text.
    for (std::size_t start = 0; start <= filter.size();) {
        std::size_t bar = std::min(filter.find('|', start), filter.size());
        if (bar > start)
            pieces.emplace_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

// The signatures of one group in table order, "|"-joined.
std::string Group(int category)
{
    // Takes every row whose category matches, in table order; a category with no rows gives "".
    std::string out;
    for (const RecordTypeRow& row : FilterRecordTypes)
        if (row.category == category)
            out += (out.empty() ? "" : "|") + row.signature;
    return out;
}

std::string ButtonText(int id)
{
    // The zeroed buffer keeps the result empty if the toolbar copies nothing into it.
    wchar_t buffer[256]{};
    SendMessageW(gTypeFilterToolbar, TB_GETBUTTONTEXTW, WPARAM(id), reinterpret_cast<LPARAM>(buffer));
    return WideToUtf8(WideText::FromWide(buffer));
}

std::string EditText()
{
    return WindowText(gTypeFilterEdit);
}

// A click with the mouse on the button, as the toolbar takes it.
void Click(int id)
{
    RECT r{};
    ASSERT_TRUE(SendMessageW(gTypeFilterToolbar, TB_GETRECT, WPARAM(id), reinterpret_cast<LPARAM>(&r))) << id;
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(gTypeFilterToolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(gTypeFilterToolbar, WM_LBUTTONUP, 0, at);
    Pump();
}

void OpenFromMenu()
{
    // A WM_COMMAND whose lParam is 0 reaches the main window as a menu command would.
    SendMessageW(gMainWindowHandle, WM_COMMAND, kMenuCustomTypes, 0);
    Pump();
}

std::string ClassName(HWND window)
{
    wchar_t buffer[64]{};
    GetClassNameW(window, buffer, 64);
    return WideToUtf8(WideText::FromWide(buffer));
}

// Each test gets its own ScanWindow. TearDown destroys that window first, then puts the filter
// back to the default types, because the tests overwrite the global filter.
class FilterWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        w_.emplace(false);
        InstallBrowserSeams();
        // The display mode outlives the window for the whole run, so each test resets it to 0,
        // under which the filter window opens showing signatures.
        gTypeFilterDisplay = 0;
    }
    void TearDown() override
    {
        w_.reset();
        gTypeFilter = gDefaultRecordTypes;
    }
    std::optional<ScanWindow> w_;
};

TEST_F(FilterWindow, OpensWithTheFilterCheckedOverTheDisabledMainWindowAndItsCloseBoxStoresNothing)
{
    // "weap" differs in case and "ARM" is only a prefix, so neither checks a button, as the next
    // line shows.
    gTypeFilter = "ARMO|WEAP|weap|ARM";
    OpenFromMenu();
    ASSERT_TRUE(gTypeFilterWindow);
    EXPECT_EQ(CheckedTypes(), "ARMO|WEAP");  // exact pieces only
    EXPECT_EQ(FilterRecordTypes.size(), 138u);
    // The last type button has command id 138, the table size, so TB_COMMANDTOINDEX must find an
    // index for it.
    EXPECT_GE(SendMessageW(gTypeFilterToolbar, TB_COMMANDTOINDEX, 138, 0), 0);
    EXPECT_FALSE(IsWindowEnabled(gMainWindowHandle));
    EXPECT_EQ(ClassName(gTypeFilterWindow), "类型过滤");
    EXPECT_EQ(WindowText(gTypeFilterWindow), "Select the type of data to be analyzed.");
    EXPECT_TRUE(GetWindowLongW(gTypeFilterWindow, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindow(gTypeFilterWindow, GW_OWNER), gMainWindowHandle);
    const WindowBounds main = GetNativeWindowBounds(gMainWindowHandle);
    const WindowBounds own = GetNativeWindowBounds(gTypeFilterWindow);
    EXPECT_EQ(own.width, 640);
    EXPECT_EQ(own.height, 500);
    // The 640×500 window is centred on the main window. For example, a main window at left 100 and
    // 1000 wide gives 100 + 500 − 320 = 280.
    EXPECT_EQ(own.left, main.left + main.width / 2 - 320);
    EXPECT_EQ(own.top, main.top + main.height / 2 - 250);
    EXPECT_TRUE(IsChecked(kTypeFilterShowSignature));
    EXPECT_FALSE(IsWindowVisible(gTypeFilterEdit));

    HWND first = gTypeFilterWindow;
    // A second open while one window is up keeps the same window instead of making another.
    OnCustomTypesMenu();  // one window at a time
    EXPECT_EQ(gTypeFilterWindow, first);

    // This click changes a check, but the close box throws it away: the filter and the stored
    // setting stay as they were.
    Click(TypeId("BOOK"));
    SendMessageW(gTypeFilterWindow, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(gTypeFilterWindow, nullptr);
    EXPECT_TRUE(IsWindowEnabled(gMainWindowHandle));
    EXPECT_EQ(gTypeFilter, "ARMO|WEAP|weap|ARM");
    EXPECT_EQ(ReadSetting("Filter", "General"), "");
}

TEST_F(FilterWindow, ClicksOnGroupsDefaultAndCustomEdit)
{
    // A step either clicks a command id or, when type is set, replaces the edit box's text.
    struct Step {
        int click = 0;
        std::optional<std::string> type{};  // typed into the edit box instead
    };
    // A case checks either the set of checked type buttons (checked) or the edit box's text
    // (edit), whichever is set.
    struct Case {
        std::string name;
        std::string filter;
        std::vector<Step> steps;
        std::optional<std::string> checked{};
        std::optional<std::string> edit{};
    };
    const int g1 = kTypeFilterGroupFirst, custom = kTypeFilterCustomEdit;
    const std::string armour = Group(1);
    std::string bookAndArmour;
    // BOOK and the first group together, in table order.
    for (const RecordTypeRow& row : FilterRecordTypes)
        if (row.category == 1 || row.signature == "BOOK")
            bookAndArmour += (bookAndArmour.empty() ? "" : "|") + row.signature;
    // Traces for three cases. In "custom off, last piece empty", the trailing bar adds no piece,
    // so ARMO and WEAP come back checked. In "a line break is no separator", the pieces are
    // "BOOK\r\nWEAP" and "ARMO", so only ARMO matches. In "custom leading group off", the group's
    // first click appends its signatures again and the second takes every copy out, leaving
    // "|BOOK".
    const std::vector<Case> cases = {
        {"group on", "BOOK", {{g1}}, bookAndArmour},
        {"group on and off", "ARMO", {{g1}, {g1}}, ""},
        {"default after a group", "BOOK", {{g1}, {kTypeFilterDefault}}, gDefaultRecordTypes},
        {"custom on", "ARMO|WEAP", {{custom}}, {}, "ARMO|WEAP"},
        {"custom on with none", "", {{custom}}, {}, ""},
        {"custom off, last piece empty", "", {{custom}, {0, "ARMO|WEAP|"}, {custom}}, "ARMO|WEAP"},
        {"custom off, a line break is no separator", "", {{custom}, {0, "BOOK\r\nWEAP|ARMO"}, {custom}}, "ARMO"},
        {"custom group on", "", {{custom}, {g1}}, {}, armour},
        {"custom group on after text", "", {{custom}, {0, "BOOK|"}, {g1}}, {}, "BOOK|" + armour},
        {"custom leading group off", "", {{custom}, {0, armour + "|BOOK"}, {g1}, {g1}}, {}, "|BOOK"},
        {"custom default", "ARMO", {{custom}, {kTypeFilterDefault}}, {}, gDefaultRecordTypes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a fresh window on its own starting filter.
        gTypeFilter = c.filter;
        OpenFromMenu();
        ASSERT_TRUE(gTypeFilterWindow);
        for (const Step& s : c.steps) {
            if (s.type)
                SetWindowTextW(gTypeFilterEdit, Utf8ToWide(*s.type, false).WStr().c_str());
            else
                Click(s.click);
        }
        if (c.checked) {
            // Sorting lets an expected list in another order, such as the default types, match the
            // table-order result.
            EXPECT_EQ(Sorted(CheckedTypes()), Sorted(*c.checked));
            EXPECT_FALSE(IsHidden(TypeId("ARMO")));
            EXPECT_FALSE(IsWindowVisible(gTypeFilterEdit));
        }
        if (c.edit) {
            EXPECT_EQ(EditText(), *c.edit);
            // In edit mode every type button is hidden, the last (id 138) included, and the edit
            // box takes their place.
            EXPECT_TRUE(IsHidden(TypeId("ARMO")));
            EXPECT_TRUE(IsHidden(138));
            EXPECT_TRUE(IsWindowVisible(gTypeFilterEdit));
            // The edit box lies below the toolbar, over the rest of the window.
            RECT bar{}, edit{};
            GetWindowRect(gTypeFilterToolbar, &bar);
            GetWindowRect(gTypeFilterEdit, &edit);
            EXPECT_EQ(edit.top, bar.bottom);
            EXPECT_GT(edit.bottom - edit.top, 100);
        }
        if (c.name == "default after a group") {
            EXPECT_FALSE(IsChecked(g1));
        }
        SendMessageW(gTypeFilterWindow, WM_CLOSE, 0, 0);
        Pump();
        // Closing without OK must leave the filter as the case set it.
        EXPECT_EQ(gTypeFilter, c.filter);
    }
}

class FilterWindowTexts : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(FilterWindowTexts, DisplayModesShowTheTypeNamesAndLastForTheRun)
{
    // The code page comes from the parameter: 1252 or 936, the latter being the one the test
    // treats as Chinese.
    ScanWindow w(false, GetParam());
    InstallBrowserSeams();
    gTypeFilterDisplay = 0;
    const bool chinese = GetParam() == 936;
    OpenFromMenu();
    ASSERT_TRUE(gTypeFilterWindow);
    EXPECT_EQ(WindowText(gTypeFilterWindow),
              chinese ? "选择要分析的数据类型。" : "Select the type of data to be analyzed.");
    EXPECT_EQ(ButtonText(kTypeFilterShowSignature), chinese ? "类型名" : "Types");
    // These two labels read the same on both code pages.
    EXPECT_EQ(ButtonText(kTypeFilterShowChinese), "简体名");
    EXPECT_EQ(ButtonText(kTypeFilterShowTraditional), "繁體名");
    EXPECT_EQ(ButtonText(kTypeFilterOk), chinese ? "确定" : "OK");
    EXPECT_EQ(ButtonText(kTypeFilterDefault), chinese ? "默认类型" : "Default type");
    const int armo = TypeId("ARMO");
    // Each display button in turn changes the ARMO button's text and stays checked. The
    // traditional text is computed by the same converter, so the test holds wherever that
    // conversion maps nothing.
    const std::pair<int, std::string> modes[] = {
        {kTypeFilterShowChinese, "护甲"},
        {kTypeFilterShowTraditional, WideToUtf8(ToTraditionalChinese(W(u"护甲")))},  // wine maps none
        {kTypeFilterShowEnglish, "Armor"},
        {kTypeFilterShowSignature, "ARMO"},
    };
    EXPECT_EQ(ButtonText(armo), "ARMO");
    for (const auto& [button, text] : modes) {
        Click(button);
        EXPECT_EQ(ButtonText(armo), text);
        EXPECT_TRUE(IsChecked(button));
    }
    Click(kTypeFilterShowEnglish);
    SendMessageW(gTypeFilterWindow, WM_CLOSE, 0, 0);
    Pump();
    // Reopening in the same run keeps English as the chosen mode.
    OpenFromMenu();
    ASSERT_TRUE(gTypeFilterWindow);
    EXPECT_EQ(ButtonText(armo), "Armor");
    EXPECT_TRUE(IsChecked(kTypeFilterShowEnglish));
    EXPECT_FALSE(IsChecked(kTypeFilterShowSignature));
    SendMessageW(gTypeFilterWindow, WM_CLOSE, 0, 0);
    Pump();
    // The chosen mode would carry into the next test, so it is reset here.
    gTypeFilterDisplay = 0;
}

// The short type names wrap many to a row, so the last type button stays inside the window,
// and no row runs past its right edge, on opening and after each switch of what the buttons show.
TEST_P(FilterWindowTexts, LastTypeButtonLiesInsideTheWindowInTheNameModes)
{
    ScanWindow w(false, GetParam());
    InstallBrowserSeams();
    gTypeFilterDisplay = 0;
    OpenFromMenu();
    ASSERT_TRUE(gTypeFilterWindow);
    const RECT client = GetClientRectCopy(gTypeFilterWindow);
    // This is a button index, not a command id: TB_GETBUTTON and TB_GETITEMRECT take indexes.
    const int last = int(SendMessageW(gTypeFilterToolbar, TB_BUTTONCOUNT, 0, 0)) - 1;
    // Signature mode comes twice, so the last pass checks the return from English to signatures.
    for (int mode : {kTypeFilterShowSignature, kTypeFilterShowChinese, kTypeFilterShowTraditional,
                     kTypeFilterShowEnglish, kTypeFilterShowSignature}) {
        // Signature mode is already checked on opening, so a mode is clicked only when it is not
        // the current one.
        if (!IsChecked(mode))
            Click(mode);
        for (int i = 0; i <= last; ++i) {
            TBBUTTON b{};
            ASSERT_TRUE(SendMessageW(gTypeFilterToolbar, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&b)));
            // Separators and hidden buttons are skipped; only the buttons shown are measured.
            if ((b.fsStyle & BTNS_SEP) || (b.fsState & TBSTATE_HIDDEN))
                continue;
            RECT item{};
            SendMessageW(gTypeFilterToolbar, TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&item));
            // Passing two points converts the whole RECT from toolbar coordinates into the
            // window's client coordinates.
            MapWindowPoints(gTypeFilterToolbar, gTypeFilterWindow, reinterpret_cast<POINT*>(&item), 2);
            EXPECT_LE(item.right, client.right) << "mode " << mode << ", button " << i;
        }
        if (mode == kTypeFilterShowEnglish)
            continue;  // the long English names run below the window
        RECT r{};
        // This tests the last button only in the short-name modes; in English mode only the right
        // edges above are checked.
        ASSERT_TRUE(SendMessageW(gTypeFilterToolbar, TB_GETITEMRECT, WPARAM(last), reinterpret_cast<LPARAM>(&r)));
        MapWindowPoints(gTypeFilterToolbar, gTypeFilterWindow, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_GT(r.right, r.left) << mode;
        EXPECT_LE(r.bottom, client.bottom) << mode;
    }
    SendMessageW(gTypeFilterWindow, WM_CLOSE, 0, 0);
    Pump();
    gTypeFilterDisplay = 0;
}

INSTANTIATE_TEST_SUITE_P(CodePages, FilterWindowTexts, ::testing::Values(1252u, 936u),
                         [](const auto& info) { return "Cp" + std::to_string(info.param); });

std::vector<std::uint8_t> ArmourWeaponBookPlugin()
{
    using namespace plugin_writer;
    const Layout l{true};
    HeaderSpec h;
    // Three top groups, each holding one record, so a filter decides which of the three records a
    // scan lists.
    return Plugin(l, h,
                  {TopGroup(l, "ARMO", Record(l, "ARMO", 0x00000801, ItemData("Helmet", "Helmet", 5))),
                   TopGroup(l, "WEAP", Record(l, "WEAP", 0x00000802, ItemData("Sword", "Sword", 7))),
                   TopGroup(l, "BOOK", Record(l, "BOOK", 0x00000803, ItemData("Tome", "Tome", 9)))});
}

TEST_F(FilterWindow, OkStoresTheChoiceForTheNextScanAndTheFileAtExit)
{
    w_->Put("Mixed.esp", ArmourWeaponBookPlugin());
    w_->List({{"Mixed.esp", "01"}});
    const auto ini = w_->Dir().Path() / "Orvane" / "Orvane.ini";
    // The settings file's bytes before any OK, to show that OK alone leaves the file untouched.
    const std::vector<std::uint8_t> before = testing_support::ReadAll(ini);

    gTypeFilter = "BOOK";
    OpenFromMenu();
    ASSERT_TRUE(gTypeFilterWindow);
    // The filter starts as BOOK, so these clicks uncheck BOOK and check ARMO and WEAP.
    for (const char* type : {"BOOK", "ARMO", "WEAP"})
        Click(TypeId(type));
    Click(kTypeFilterOk);
    EXPECT_EQ(gTypeFilterWindow, nullptr);
    EXPECT_TRUE(IsWindowEnabled(gMainWindowHandle));
    EXPECT_EQ(gTypeFilter, "ARMO|WEAP");
    EXPECT_EQ(ReadSetting("Filter", "General"), "ARMO|WEAP");
    EXPECT_EQ(testing_support::ReadAll(ini), before);  // written at exit

    w_->Scan();
    EXPECT_NE(LogText().find("> Filter : ARMO|WEAP\n"), std::string::npos) << LogText();
    // The scan lists only the ARMO and WEAP records, and none of the three tabs names BOOK.
    EXPECT_EQ(gAllRecordsView.Count(), 2);
    std::vector<std::string> tabs;
    for (int i = 0; i < TabCtrl_GetItemCount(gForm.RecordTypeTabs); ++i)
        tabs.push_back(TabText(i));
    ASSERT_EQ(tabs.size(), 3u);
    for (const std::string& tab : tabs)
        EXPECT_EQ(tab.find("BOOK"), std::string::npos) << tab;

    // None checked: an empty filter, and the next scan lists nothing.
    OpenFromMenu();
    ASSERT_TRUE(gTypeFilterWindow);
    Click(TypeId("ARMO"));
    Click(TypeId("WEAP"));
    Click(kTypeFilterOk);
    EXPECT_EQ(gTypeFilter, "");
    w_->Scan();
    EXPECT_EQ(gAllRecordsView.Count(), 0);

    // Custom text is taken as typed.
    OpenFromMenu();
    ASSERT_TRUE(gTypeFilterWindow);
    Click(kTypeFilterCustomEdit);
    // An unknown signature such as XXXX is kept, because the edit text is stored unchanged.
    SetWindowTextW(gTypeFilterEdit, L"BOOK|XXXX");
    Click(kTypeFilterOk);
    EXPECT_EQ(gTypeFilter, "BOOK|XXXX");

    w_->Close();  // the exit writes the settings file
    const std::vector<std::uint8_t> after = testing_support::ReadAll(ini);
    const std::string saved(after.begin(), after.end());
    // Closing writes the last choice into the settings file under the General key.
    EXPECT_NE(saved.find("General=BOOK|XXXX"), std::string::npos) << saved;
}

TEST_F(FilterWindow, NothingOpensDuringAWorkerScan)
{
    using namespace plugin_writer;
    w_.reset();
    w_.emplace(true);
    InstallBrowserSeams();
    const Layout l{true};
    Bytes books;
    // Sixty thousand records keep the worker scan running long enough for both open attempts below
    // to happen while it is active.
    for (std::uint32_t i = 0; i < 60000; ++i) {
        Bytes r = Record(l, "BOOK", 0x01000800 + i, ItemData("Book" + std::to_string(i), "A book", i));
        books.insert(books.end(), r.begin(), r.end());
    }
    w_->Put("Big.esp", Plugin(l, {}, {TopGroup(l, "BOOK", books)}));
    w_->List({{"Big.esp", "01"}});
    gTypeFilter = "BOOK";
    ASSERT_TRUE(StartScan(ScanRequestFromLists(true)));
    ASSERT_TRUE(ScanActive());
    // Neither the direct call nor the menu command opens a window while the scan runs; once it
    // ends, the direct call opens one.
    OnCustomTypesMenu();  // the scan log's Ctrl+F comes here directly
    SendMessageW(gMainWindowHandle, WM_COMMAND, kMenuCustomTypes, 0);
    EXPECT_EQ(gTypeFilterWindow, nullptr);
    w_->WaitForEnd();
    EXPECT_TRUE(IsWindowEnabled(gMainWindowHandle));
    OnCustomTypesMenu();
    EXPECT_NE(gTypeFilterWindow, nullptr);
}

TEST_F(FilterWindow, CtrlFOnEitherPluginListOpensTheWindow)
{
    BYTE keys[256]{};
    GetKeyboardState(keys);
    // Marks Ctrl as held in this thread's keyboard state, so the key notification below arrives
    // with Ctrl down. The state is cleared again after the loop.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    for (HWND list : {gLoadOrderList, gOtherPluginList}) {
        NMLVKEYDOWN key{};
        // Builds the LVN_KEYDOWN notification the list itself would send to the main window.
        key.hdr = {list, UINT_PTR(GetDlgCtrlID(list)), UINT(LVN_KEYDOWN)};
        key.wVKey = 'F';
        SendMessageW(gMainWindowHandle, WM_NOTIFY, key.hdr.idFrom, LPARAM(&key));
        Pump();
        EXPECT_NE(gTypeFilterWindow, nullptr);
        EXPECT_FALSE(IsWindowEnabled(gMainWindowHandle));
        // The window is closed only if it opened, so a failed expectation sends no message to a
        // null handle.
        if (gTypeFilterWindow)
            SendMessageW(gTypeFilterWindow, WM_CLOSE, 0, 0);
        Pump();
    }
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

TEST_F(FilterWindow, ClosingTheMainWindowWithTheFilterOpenEndsCleanly)
{
    OpenFromMenu();
    HWND filter = gTypeFilterWindow;
    ASSERT_TRUE(filter);
    // Closing the main window also destroys the open filter window and clears both globals.
    w_->Close();
    EXPECT_FALSE(IsWindow(filter));
    EXPECT_EQ(gTypeFilterWindow, nullptr);
    EXPECT_EQ(gMainWindowHandle, nullptr);
}

// Ctrl+F typed on a plug-in, the window closed with OK (the keys are back in the list), a click
// on that plug-in (selected still) and Ctrl+Enter: the first press scans with the new filter.
// That click opens no note editor that would take the keys, as the list got the focus back
// without a click; a click on the selected plug-in of a list the user clicked into does.
TEST_F(FilterWindow, CtrlEnterTypedOnTheKeyboardAfterOkScansAtOnce)
{
    w_->Put("Mixed.esp", ArmourWeaponBookPlugin());
    w_->List({{"Mixed.esp", "01"}});
    gTypeFilter = "BOOK";
    ClickRow(gLoadOrderList, 0);
    // PressKeys types Ctrl+F on the focused list and waits until the filter window exists.
    ASSERT_TRUE(PressKeys(gLoadOrderList, {VK_CONTROL, 'F'}, [] { return gTypeFilterWindow != nullptr; }));
    Click(TypeId("BOOK"));
    Click(TypeId("ARMO"));
    Click(kTypeFilterOk);
    ASSERT_EQ(gTypeFilterWindow, nullptr);
    ASSERT_EQ(gTypeFilter, "ARMO");
    // After OK, the keyboard focus is back on the load order list.
    EXPECT_EQ(GetFocus(), gLoadOrderList);

    ClickRow(gLoadOrderList, 0);
    // This click finds no note editor open, so the keys that follow reach the list.
    EXPECT_EQ(ListView_GetEditControl(gLoadOrderList), nullptr);
    EXPECT_TRUE(PressKeys(gLoadOrderList, {VK_CONTROL, VK_RETURN},
                          [] { return LogText().find("> Filter : ") != std::string::npos; }));
    w_->WaitForEnd();
    EXPECT_NE(LogText().find("> Filter : ARMO\n"), std::string::npos) << LogText();
    // With the filter set to ARMO alone, the scan lists one record.
    EXPECT_EQ(gAllRecordsView.Count(), 1);

    // The scan took the focus from the list: a click brings it back, and a second click on the
    // selected plug-in opens its note (the list opens the editor on a timer, late on a busy
    // machine).
    ClickRow(gLoadOrderList, 0);
    ASSERT_EQ(GetFocus(), gLoadOrderList);
    ClickRow(gLoadOrderList, 0);
    HWND note = nullptr;
    // The list opens the editor on a timer, so this pumps until the edit control appears instead
    // of checking once.
    testing_support::PumpUntil([&] { return (note = ListView_GetEditControl(gLoadOrderList)) != nullptr; });
    EXPECT_NE(note, nullptr);
    if (note)
        PressKeys(note, {VK_ESCAPE});  // false once the editor ends and the focus leaves it
}

} // namespace
