// The find window over the real main window: rows of the record list answered through the
// cell seam, the code box filled by hand, record actions recorded.
#include "orvane/shell/FindWindow.h"

#include "orvane/browser/BrowserSeams.h"
#include "orvane/browser/RecordLists.h"
#include "orvane/codegen/RecordActions.h"
#include "orvane/shell/AuxWindow.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/OrvaneFixture_test.h"

#include "core/testing/DialogClosing.h"
#include "core/testing/UiTestSupport.h"
#include "core/ui/RichEdit.h"
#include "core/ui/WindowCalls.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvane_fixture;

// type, FormID, EDID, Name, English
const std::vector<std::vector<std::u16string>> kBooks = {
    {u"BOOK", u"01000800", u"BookAlpha", u"Alpha Tome", u"alpha tome"},
    {u"BOOK", u"01000801", u"BookBeta", u"Beta", u""},
    {u"BOOK", u"01000802", u"bookgamma", u"Gamma Book", u"Gamma Book"},
    {u"BOOK", u"01000803", u"BookDelta", u"", u"Delta English"},
    {u"BOOK", u"01000804", u"BookEps", u"Eps", u"Eps"},
};

// Answers one cell of the virtual record list. The column number is looked up in
// gRecordListColumns to find which of the five fields it shows, and rows repeat kBooks every five,
// so row 7 reads kBooks[2], the bookgamma record.
std::u16string BookCell(int row, int column)
{
    for (int i = 0; i < 5; ++i)
        if (gRecordListColumns[std::size_t(i)] == column)
            return kBooks[std::size_t(row % 5)][std::size_t(i)];
    // A column that none of the five fields maps to reads as an empty cell, so it never matches.
    return u"";
}

// The main window with RecordList shown over count rows (kBooks repeated) and the find window open.
class FindFixture : public ::testing::Test {
protected:
    // Each test gets a fresh main window with five rows shown, seams that answer the list's cells
    // and record each action, and the find window already open.
    void SetUp() override
    {
        orvane = std::make_unique<RunningOrvane>("");
        // The window takes its box states from gFindOptions when it opens, and they persist for
        // the run, so they are zeroed first: every column is searched, and Exact, Generate code
        // and Search All are unchecked.
        gFindOptions = {};
        ShowRows(5);
        gSeams.RecordListCell = [](HWND, int row, int column) { return BookCell(row, column); };
        // Only the BOOK type has a command mask, and every row here is BOOK, so each hit can take
        // the action with mask 1.
        gSeams.CommandMaskOfType = [](std::string_view type) { return type == "BOOK" ? 1u : 0u; };
        // Each action records the row selected when it runs, so actions lists the hits in the
        // order a pass visits them. onAction lets a test step in mid-pass, given the 1-based count
        // of actions so far.
        gSeams.RunRecordAction = [this](std::uint32_t mask, bool any, bool noOpen) {
            EXPECT_EQ(mask, 1u);
            EXPECT_FALSE(any);
            EXPECT_TRUE(noOpen);
            actions.push_back(Selected());
            if (onAction)
                onAction(int(actions.size()));
            return 1;
        };
        OpenFindContentWindow();
        window = FindContentWindowHandle();
        ASSERT_NE(window, nullptr);
    }
    // A test may already have closed the find window, through WM_CLOSE or DestroyWindow, so it is
    // destroyed only if it still exists.
    void TearDown() override
    {
        if (window && IsWindow(window))
            DestroyWindow(window);
        orvane.reset();
    }
    // Showing only RecordList makes it the visible target, so FindTarget reports kind 1 and
    // searches go to the list rather than the type code box.
    void ShowRows(int count)
    {
        ShowWindow(gForm.RecordList, SW_SHOW);
        ShowWindow(gForm.TypeRecordList, SW_HIDE);
        ShowWindow(gForm.TypeCodeBox, SW_HIDE);
        // The list holds no text of its own; setting the item count is enough, since every cell is
        // asked for through the RecordListCell seam.
        ListView_SetItemCountEx(gForm.RecordList, count, 0);
    }
    // LVM_GETNEXTITEM from -1 with LVNI_SELECTED gives the first selected row, or -1 when no row
    // is selected.
    static int Selected() { return int(SendMessageW(gForm.RecordList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); }
    void SelectRow(int row)
    {
        // Selection and focus are first cleared on every row, so at most one row ends up selected,
        // and -1 leaves the list with no current row.
        ListView_SetItemState(gForm.RecordList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (row >= 0)
            ListView_SetItemState(gForm.RecordList, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    void SetBox(int id, bool on)
    {
        HWND box = GetDlgItem(window, id);
        // The box is clicked only when its state differs, so the window gets the same notification
        // a user's click gives, and a box already in the right state is left alone.
        if ((SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED) != on)
            SendMessageW(box, BM_CLICK, 0, 0);
    }
    void Type(const wchar_t* text) { SetDlgItemTextW(window, kFindTextId, text); }
    void Click(int id) { SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0); }
    std::wstring Status() const
    {
        wchar_t buffer[128]{};
        GetDlgItemTextW(window, kFindStatusId, buffer, 128);
        return buffer;
    }

    std::unique_ptr<RunningOrvane> orvane;
    HWND window = nullptr;
    std::vector<int> actions;
    std::function<void(int)> onAction;
};

TEST_F(FindFixture, OneStepFindsTheFirstMatchingCellInItsDirectionAndWrapsOnlyAtTheStart)
{
    // Without Exact, matching is case-insensitive and partial; Exact needs the whole cell, case
    // included. The status names the first matching column, in FormID, EDID, Name, English order,
    // and the row. A step wraps only when it starts on the end row in its direction: down from row
    // 4 restarts at row 0, but "tome" down from row 0 searches rows 1 to 4 and stops.
    const struct {
        const wchar_t* text;
        std::vector<int> unchecked;  // column boxes
        bool exact;
        int button;
        int current;
        int hit;  // -1: none, selection unchanged
        const wchar_t* status;
    } cases[] = {
        {L"book", {}, false, kFindDownButtonId, -1, 0, L"EDID:0"},
        {L"book", {}, false, kFindDownButtonId, 0, 1, L"EDID:1"},
        {L"book", {}, false, kFindDownButtonId, 4, 0, L"EDID:0"},  // last row current: from the top
        {L"book", {}, false, kFindUpButtonId, 0, 4, L"EDID:4"},    // row 0 current: from the bottom
        {L"book", {}, false, kFindUpButtonId, -1, 4, L"EDID:4"},
        {L"book", {kFindEditorIdBox}, false, kFindUpButtonId, -1, 2, L"Name:2"},
        {L"BOOKGAMMA", {}, false, kFindDownButtonId, -1, 2, L"EDID:2"},
        {L"BookGamma", {}, true, kFindDownButtonId, -1, -1, L"Not find..."},  // case differs
        {L"Gamma", {}, true, kFindDownButtonId, -1, -1, L"Not find..."},      // the cell holds more
        {L"bookgamma", {}, true, kFindDownButtonId, -1, 2, L"EDID:2"},
        {L"01000803", {}, false, kFindUpButtonId, -1, 3, L"FormID:3"},
        {L"delta", {kFindFormIdBox, kFindEditorIdBox, kFindNameBox}, false, kFindDownButtonId, -1, 3, L"English:3"},
        {L"delta", {kFindFormIdBox, kFindEditorIdBox, kFindNameBox}, false, kFindUpButtonId, -1, 3, L"English:3"},
        {L"BookDelta", {kFindEditorIdBox}, false, kFindDownButtonId, -1, -1, L"Not find..."},
        {L"tome", {}, false, kFindDownButtonId, 0, -1, L"Not find..."},  // no second wrap
        {L"tome", {}, false, kFindUpButtonId, 1, 0, L"Name:0"},
    };
    // Box states carry over from one case to the next, so every column box is set again for each
    // case: checked unless listed.
    for (const auto& c : cases) {
        for (int id : {kFindFormIdBox, kFindEditorIdBox, kFindNameBox, kFindEnglishBox})
            SetBox(id, std::find(c.unchecked.begin(), c.unchecked.end(), id) == c.unchecked.end());
        SetBox(kFindExactBox, c.exact);
        SelectRow(c.current);
        Type(c.text);
        // As an example, "book" up with EDID left out starts at row 4. "Eps" misses, row 3 holds
        // it only in its EDID, and row 2's Name "Gamma Book" hits, hence "Name:2".
        Click(c.button);
        const std::string name = WideToUtf8(WideText::FromWide(c.text)) + (c.button == kFindUpButtonId ? " up" : " down");
        // A miss leaves the selection where SelectRow put it, so the expected row is then the
        // current one, -1 included.
        EXPECT_EQ(Selected(), c.hit >= 0 ? c.hit : c.current) << name;
        EXPECT_EQ(Status(), c.status) << name;
    }
    // Generate code was never checked, so no step ran a record action.
    EXPECT_TRUE(actions.empty());  // Generate code unchecked
}

TEST_F(FindFixture, EnterFindsDownShiftEnterUpAndAnEmptyTextKeepsTheStatus)
{
    HWND box = GetDlgItem(window, kFindTextId);
    Type(L"book");
    SelectRow(1);
    // The key goes straight to the text box. Enter from row 1 finds down to row 2, where
    // "bookgamma" matches case-insensitively.
    SendMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Selected(), 2);
    BYTE keys[256]{};
    GetKeyboardState(keys);
    // The high bit marks Shift as down in this thread's keyboard state, which is what the window
    // sees for the next Enter. It is cleared afterwards so later keys are not shifted.
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    // Shift+Enter from row 2 searched up and found row 1 by its EDID "BookBeta".
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Status(), L"EDID:1");
    // An empty text runs no search, so both the selection and the last status stay.
    Type(L"");
    Click(kFindDownButtonId);
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Status(), L"EDID:1");
}

TEST_F(FindFixture, GenerateCodeRunsTheActionOnTheHitOnTheBatchCodePage)
{
    TabCtrl_SetCurSel(gForm.DetailTabs, 0);
    // Search All is enabled only while Generate code is checked.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kFindSearchAllBox)));
    SetBox(kFindGenerateBox, true);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, kFindSearchAllBox)));
    // "Beta" hits row 1 by its EDID "BookBeta", so the action runs once with row 1 selected.
    Type(L"Beta");
    Click(kFindDownButtonId);
    EXPECT_EQ(actions, std::vector<int>{1});
    // Running the action switched the detail tabs from page 0 to page 2.
    EXPECT_EQ(TabCtrl_GetCurSel(gForm.DetailTabs), 2);
    Type(L"nothing here");
    Click(kFindDownButtonId);
    EXPECT_EQ(actions.size(), 1u);
}

// A pass checks every row once, top down or bottom up, whichever row is current.
TEST_F(FindFixture, SearchAllChecksEveryRowOnceFromEitherEndWhateverRowIsCurrent)
{
    SetBox(kFindGenerateBox, true);
    SetBox(kFindSearchAllBox, true);
    // "0100080" is the first seven digits of every FormID, so it hits every row, while "Alpha"
    // hits only rows whose index is a multiple of five.
    const struct {
        int rows;
        const wchar_t* text;
        bool exact;
        std::vector<int> down;  // the hits a pass down visits; up visits them in reverse
    } cases[] = {
        {11, L"Alpha", false, {0, 5, 10}},     // rows 0, 5 and 10 hold it: the first, a middle and the last
        {5, L"0100080", false, {0, 1, 2, 3, 4}},
        {5, L"BookAlpha", true, {0}},          // only the first row
        {5, L"BookEps", true, {4}},            // only the last row
        {1, L"BookAlpha", true, {0}},
    };
    for (const auto& c : cases) {
        ShowRows(c.rows);
        Type(c.text);
        SetBox(kFindExactBox, c.exact);
        // Each pass starts from the first, a middle and the last row, in both directions. The
        // current row changes neither which rows are hit nor their order.
        for (int current : {0, c.rows / 2, c.rows - 1}) {
            for (int button : {kFindDownButtonId, kFindUpButtonId}) {
                SelectRow(current);
                actions.clear();
                Click(button);
                std::vector<int> expected = c.down;
                if (button == kFindUpButtonId)
                    std::reverse(expected.begin(), expected.end());
                EXPECT_EQ(actions, expected) << WideToUtf8(WideText::FromWide(c.text)) << " from row " << current
                                             << (button == kFindUpButtonId ? " up" : " down");
            }
        }
    }
    // Search All without Generate code is one step.
    ShowRows(5);
    Type(L"0100080");
    SetBox(kFindExactBox, false);
    actions.clear();
    // Search All stays checked. With Generate code off, the click is a single step from no current
    // row down to row 0, with no action.
    SetBox(kFindGenerateBox, false);
    SelectRow(-1);
    Click(kFindDownButtonId);
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(Selected(), 0);
}

// The pass shows the batch code page, or the code file page it started on, and only that page:
// holding the editors' drawing over the pass must not bring the hidden one up over it.
TEST_F(FindFixture, AfterAPassThePageItShowsIsTheOnlyOneVisible)
{
    // SW_SHOWNA shows the tabs without activating them.
    ShowWindow(gForm.DetailTabs, SW_SHOWNA);
    ShowCodeFilePage(true);  // a code file was read
    SetBox(kFindGenerateBox, true);
    SetBox(kFindSearchAllBox, true);
    Type(L"0100080");
    const struct {
        int pageBefore;
        int pageAfter;
    } cases[] = {{0, kPageBatchCode}, {kPageBatchCode, kPageBatchCode}, {kPageCodeFile, kPageCodeFile}};
    for (const auto& c : cases) {
        // TabCtrl_SetCurSel sends no selection-change notification, so OnDetailTabChanged is
        // called to show the chosen page, as a tab click would.
        TabCtrl_SetCurSel(gForm.DetailTabs, c.pageBefore);
        OnDetailTabChanged();
        actions.clear();
        Click(kFindDownButtonId);
        ASSERT_EQ(actions.size(), 5u);
        EXPECT_EQ(TabCtrl_GetCurSel(gForm.DetailTabs), c.pageAfter) << c.pageBefore;
        // Afterwards exactly one of the two editors is visible: the one on the page the tabs show.
        EXPECT_EQ(IsWindowVisible(gForm.BatchCodeEditor) != 0, c.pageAfter == kPageBatchCode) << c.pageBefore;
        EXPECT_EQ(IsWindowVisible(gForm.SecondCodeBox) != 0, c.pageAfter == kPageCodeFile) << c.pageBefore;
    }
}

// The list as it stands on the screen, scroll bar included.
std::vector<COLORREF> ListPixels(HWND list)
{
    // This is the window rectangle rather than the client one, so the copy takes in the scroll bar
    // and the border.
    RECT r{};
    GetWindowRect(list, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // GetWindowDC covers the non-client area too. The image is copied into a memory bitmap and
    // read row by row, so two captures compare element for element.
    HDC window = GetWindowDC(list);
    HDC dc = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, width, height, window, 0, 0, SRCCOPY);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    // The old bitmap goes back into the memory DC before the new one is deleted, because a bitmap
    // still selected into a DC cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(list, window);
    return pixels;
}

// A pass moves the list's scroll position without drawing at each hit: every hit must still be
// focused and selected in a list that counts as shown when its action runs, and after the pass
// the list, scroll bar included, stands and is drawn at the last hit.
TEST_F(FindFixture, EachHitIsFocusedAndTheListEndsScrolledToTheLast)
{
    HWND list = gForm.RecordList;
    const std::vector<int> hits = {3, 900, 1990};
    // Only rows 3, 900 and 1990 carry "PassHit" in the Name column. The type column always reads
    // BOOK, so every hit gets mask 1; all other cells are empty.
    gSeams.RecordListCell = [&](HWND, int row, int column) {
        const bool hit = std::find(hits.begin(), hits.end(), row) != hits.end();
        if (column == gRecordListColumns[0])
            return std::u16string(u"BOOK");
        return column == gRecordListColumns[2] ? std::u16string(hit ? u"PassHit" : u"Other") : std::u16string();
    };
    struct Seen {
        int selected, focused, selectedCount;
        bool shown;
    };
    std::vector<Seen> seen;
    // At each action this records the selected row, the focused row, how many rows are selected
    // and whether the list counts as visible.
    onAction = [&](int) {
        seen.push_back({Selected(), int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED)),
                        int(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0)), IsWindowVisible(list) != 0});
    };
    ShowRows(2000);
    SetBox(kFindGenerateBox, true);
    SetBox(kFindSearchAllBox, true);
    SetBox(kFindExactBox, true);
    Type(L"PassHit");
    for (int button : {kFindDownButtonId, kFindUpButtonId}) {
        const bool down = button == kFindDownButtonId;
        // The pass begins at the end it searches away from, scrolled there, so it has to scroll to
        // reach 900 and 1990 going down, or 900 and 3 going up.
        SelectRow(down ? 0 : 1999);
        ListView_EnsureVisible(list, down ? 0 : 1999, FALSE);
        actions.clear();
        seen.clear();
        Click(button);
        std::vector<int> expected = hits;
        if (!down)
            std::reverse(expected.begin(), expected.end());
        ASSERT_EQ(actions, expected);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].focused, expected[i]);
            EXPECT_EQ(seen[i].selectedCount, 1);
            EXPECT_TRUE(seen[i].shown);
        }
        PumpPendingMessages();
        const int last = expected.back();
        const int top = ListView_GetTopIndex(list);
        // The last hit must lie within the page shown: at or after the top row and before the top
        // row plus the rows per page.
        EXPECT_LE(top, last) << (down ? "down" : "up");
        EXPECT_LT(last, top + ListView_GetCountPerPage(list)) << (down ? "down" : "up");
        // The scroll bar's thumb must agree with the top row the list uses.
        EXPECT_EQ(GetScrollPos(list, SB_VERT), top);
        EXPECT_TRUE(IsWindowVisible(list));
        EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), last);
        // What the pass left drawn is what a full redraw draws.
        const std::vector<COLORREF> left = ListPixels(list);
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_TRUE(left == ListPixels(list)) << (down ? "down" : "up");
    }
}

TEST_F(FindFixture, ASecondClickDuringAPassIsIgnored)
{
    ShowRows(600);
    SetBox(kFindGenerateBox, true);
    SetBox(kFindSearchAllBox, true);
    Type(L"0100080");
    // The clicks are sent from inside an action, at the 10th and the 500th, while the pass is
    // still running.
    onAction = [this](int n) {
        if (n == 10 || n == 500) {
            Click(kFindDownButtonId);
            Click(kFindUpButtonId);
        }
    };
    Click(kFindDownButtonId);
    // All 600 rows are hit once, first to last, so neither click started a second pass or changed
    // the direction.
    ASSERT_EQ(actions.size(), 600u);
    EXPECT_EQ(actions.front(), 0);
    EXPECT_EQ(actions.back(), 599);
}

// When the list draws slowly a pass still draws it now and then, but the drawing keeps to a
// share of the pass's time: waiting a fixed time between draws would give it most of the pass.
TEST_F(FindFixture, APassWhoseListDrawsSlowlyDrawsItForAShareOfItsTime)
{
    HWND list = gForm.RecordList;
    // All 120 rows match "0100080" and each action sleeps 20 ms, so the pass lasts at least 2.4
    // seconds.
    ShowRows(120);
    SetBox(kFindGenerateBox, true);
    SetBox(kFindSearchAllBox, true);
    Type(L"0100080");
    onAction = [](int) { Sleep(20); };
    // Paints already waiting are handled before slow painting starts, so only the pass's own
    // paints are counted.
    PumpPendingMessages();
    testing_support::SlowPaints slow({list}, 100);
    const auto t0 = std::chrono::steady_clock::now();
    Click(kFindDownButtonId);
    const double pass = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(actions.size(), 120u);
    // At least two paints show the list is drawn during the pass and not only at its end. Their
    // total time must stay under a third of the pass.
    EXPECT_GE(slow.paints, 2);
    EXPECT_LT(slow.seconds, pass / 3) << slow.paints << " paints in a pass of " << pass << " s";
}

TEST_F(FindFixture, APassStopsWhenTheFindWindowClosesOrTheListIsRefilledOrAScanStarts)
{
    ShowRows(50);
    SetBox(kFindGenerateBox, true);
    SetBox(kFindSearchAllBox, true);
    Type(L"0100080");
    // Refilling the list, here with 60 rows, during the 3rd action ends the pass after that
    // action.
    onAction = [this](int n) {
        if (n == 3)
            ListView_SetItemCountEx(gForm.RecordList, 60, 0);
    };
    Click(kFindDownButtonId);
    EXPECT_EQ(actions.size(), 3u);

    actions.clear();
    bool scanning = false;
    // ScanActive reports true from the 4th action on, so the pass ends after four actions. With a
    // scan already running, the next click runs nothing.
    gSeams.ScanActive = [&] { return scanning; };
    onAction = [&](int n) { scanning = n == 4; };
    Click(kFindDownButtonId);
    EXPECT_EQ(actions.size(), 4u);
    actions.clear();
    scanning = true;
    onAction = nullptr;
    Click(kFindDownButtonId);  // nothing while a scan runs
    EXPECT_TRUE(actions.empty());
    scanning = false;

    // The close is posted, so it takes effect only when the pass reads the queue between hits.
    // Five actions show the pass ends there, with the window destroyed and the closed flag set.
    onAction = [this](int n) {
        if (n == 5)
            PostMessageW(window, WM_CLOSE, 0, 0);
    };
    Click(kFindUpButtonId);
    EXPECT_EQ(actions.size(), 5u);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(gFindWindowClosed, 1);
}

TEST_F(FindFixture, APassEndsWhenTheMainWindowClosesUnderIt)
{
    ShowRows(50);
    SetBox(kFindGenerateBox, true);
    SetBox(kFindSearchAllBox, true);
    Type(L"0100080");
    // Closing the main window during the 2nd action ends the pass after it and clears
    // gMainWindowHandle.
    onAction = [](int n) {
        if (n == 2)
            PostMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
    };
    Click(kFindDownButtonId);
    EXPECT_EQ(actions.size(), 2u);
    EXPECT_EQ(gMainWindowHandle, nullptr);
    MSG msg{};
    // The pass leaves the WM_QUIT from the close in the queue, so the thread's message loop can
    // still see it.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // handed on, not eaten
    // Cleared so the tests that follow in this run do not start with it set.
    gShuttingDown = false;
}

TEST_F(FindFixture, TheBoxesKeepTheirStatesFromOneOpeningToTheNextAndOneWindowAtATime)
{
    SetBox(kFindNameBox, false);
    SetBox(kFindExactBox, true);
    SetBox(kFindGenerateBox, true);
    // Index 3 is 1 because Name is left out, and indexes 4 and 5 are 1 for Exact and Generate
    // code. FormID, EDID and English read 0 because they are still searched.
    EXPECT_EQ(gFindOptions, (std::array<int, 8>{0, 0, 0, 1, 1, 1, 0, 0}));
    // While the window is open, asking again gives the same window rather than a second one.
    OpenFindContentWindow();
    EXPECT_EQ(FindContentWindowHandle(), window);
    DestroyWindow(window);
    EXPECT_EQ(gFindWindowClosed, 1);
    // The reopened window restores each box from gFindOptions, and Search All is enabled again
    // because Generate code came back checked.
    OpenFindContentWindow();
    window = FindContentWindowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageW(GetDlgItem(window, kFindNameBox), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(GetDlgItem(window, kFindFormIdBox), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(GetDlgItem(window, kFindExactBox), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, kFindSearchAllBox)));
    EXPECT_EQ(gFindWindowClosed, 0);
}

TEST_F(FindFixture, TheCodeBoxIsSearchedByLineWithoutWrapping)
{
    ShowWindow(gForm.RecordList, SW_HIDE);
    ShowWindow(gForm.TypeCodeBox, SW_SHOW);
    HWND box = gForm.TypeCodeBox;
    RichEditSetText(box, W(u"line zero\r\nBook one\r\nbook two\r\n"));
    CHARRANGE start{0, 0};
    SendMessageW(box, EM_EXSETSEL, 0, LPARAM(&start));
    EXPECT_EQ(FindTarget().kind, 2);
    Type(L"book");
    const struct {
        int button;
        const wchar_t* status;
        int selectionStart;
    } steps[] = {
        {kFindDownButtonId, L"The 1th line", 10}, {kFindDownButtonId, L"The 2th line", 19},
        {kFindDownButtonId, L"Not find...", 19},  {kFindUpButtonId, L"The 1th line", 10},
        {kFindUpButtonId, L"Not find...", 10},
    };
    // Down finds "Book" at 10, then "book" at 19, then nothing: the box does not wrap, and a miss
    // keeps the selection. Up from 19 returns to 10, then finds nothing, since "line zero" holds
    // no match.
    for (const auto& s : steps) {
        Click(s.button);
        CHARRANGE selection{};
        SendMessageW(box, EM_EXGETSEL, 0, LPARAM(&selection));
        EXPECT_EQ(Status(), s.status);
        EXPECT_EQ(selection.cpMin, s.selectionStart);
        EXPECT_EQ(selection.cpMax - selection.cpMin, 4);
    }
    SetBox(kFindExactBox, true);
    CHARRANGE end{-1, -1};
    SendMessageW(box, EM_EXSETSEL, 0, LPARAM(&end));
    Click(kFindUpButtonId);
    EXPECT_EQ(Status(), L"The 2th line");
    SendMessageW(box, EM_EXSETSEL, 0, LPARAM(&start));
    Click(kFindDownButtonId);
    EXPECT_EQ(Status(), L"The 2th line");
    SendMessageW(box, EM_EXSETSEL, 0, LPARAM(&start));
    // No occurrence starts before position 0, so an upward search from the very start finds
    // nothing.
    EXPECT_EQ(FindInRichEditUp(box, u"line", 0, false), -1);  // caret at the very start
    EXPECT_TRUE(actions.empty());
}

TEST(FindWindowOpeners, TheRecordMenuItemOpensOneWindow)
{
    RunningOrvane orvane("");
    // The command is sent twice; the second request must reuse the open window.
    for (int i = 0; i < 2; ++i)
        SendMessageW(gMainWindowHandle, WM_COMMAND, kMenuRecordFind, 0);
    HWND w = FindContentWindowHandle();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindowVisible(w));
    int found = 0;
    // Walks every top-level window of the find class and counts those the main window owns.
    for (HWND h = FindWindowExW(nullptr, nullptr, kFindWindowClass, nullptr); h;
         h = FindWindowExW(nullptr, h, kFindWindowClass, nullptr))
        found += GetWindow(h, GW_OWNER) == gMainWindowHandle;
    EXPECT_EQ(found, 1);
    DestroyWindow(w);
}

// Counts find-class windows of this thread, whatever their owner.
int FindWindowsOfThisThread()
{
    int found = 0;
    for (HWND h = FindWindowExW(nullptr, nullptr, kFindWindowClass, nullptr); h;
         h = FindWindowExW(nullptr, h, kFindWindowClass, nullptr))
        found += GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId();
    return found;
}

// Click a record, Ctrl+F: Find opens. A click on the main window's caption gives it the front
// and the record list the keys, with Find still above it; asked for again, by its key or by its
// menu item, the same Find window comes to the front with the keys in its text box.
TEST(FindWindowOpeners, AskedForAgainTheOpenWindowComesToTheFrontWithTheKeyboardInItsBox)
{
    // The record list's keys as the program has them.
    RunningOrvane orvane("", "\xE6\xB5\x8B\xE8\xAF\x95", [] {
        // The real browser and codegen seams are installed, so the record list and its keys behave
        // as in the program.
        InstallBrowserSeams();
        InstallCodegenSeams();
    });
    InstallRecordLists();  // as a scan does
    SetViewMode(1);        // the advanced view, where the record lists show
    HWND main = gMainWindowHandle;
    HWND list = gForm.RecordList;
    ShowWindow(list, SW_SHOW);
    ASSERT_TRUE(IsWindowVisible(list));
    auto listHasTheKeys = [&] { return GetForegroundWindow() == main && GetFocus() == list; };
    ASSERT_TRUE(testing_support::GiveTheKeys(main, list));
    const testing_support::PointerPutBack pointer;

    // Ctrl+F goes in as real keyboard input through the system queue, so the test pumps messages
    // until the window exists.
    ASSERT_TRUE(testing_support::TypeKeys({VK_CONTROL, 'F'}));
    ASSERT_TRUE(testing_support::PumpUntil([] { return FindContentWindowHandle() != nullptr; }));
    HWND find = FindContentWindowHandle();
    HWND box = GetDlgItem(find, kFindTextId);
    auto findHasTheKeys = [&] { return GetForegroundWindow() == find && GetFocus() == box; };
    EXPECT_TRUE(testing_support::PumpUntil(findHasTheKeys));

    const struct {
        const char* by;
        void (*ask)();
    } asks[] = {
        {"its key", [] { testing_support::TypeKeys({VK_CONTROL, 'F'}); }},
        {"its menu item", [] { SendMessageW(gMainWindowHandle, WM_COMMAND, kMenuRecordFind, 0); }},
    };
    for (const auto& a : asks) {
        SCOPED_TRACE(a.by);
        // Clicking the main window's caption brings it to the front and gives the keys back to the
        // record list.
        const auto caption = testing_support::CaptionPoint(main);
        ASSERT_TRUE(caption);
        ASSERT_TRUE(testing_support::ClickScreen(*caption));
        ASSERT_TRUE(testing_support::PumpUntil(listHasTheKeys)) << "the keys did not come back to the record list";
        testing_support::SettleDisplay();
        RECT r{};
        GetWindowRect(find, &r);
        // The window under Find's centre must belong to Find; an owned window stays above its
        // owner even when the owner comes to the front.
        const HWND seen = WindowFromPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        EXPECT_EQ(GetAncestor(seen, GA_ROOT), find) << "Find went below the main window";

        a.ask();
        EXPECT_TRUE(testing_support::PumpUntil(findHasTheKeys));
        EXPECT_EQ(FindContentWindowHandle(), find);
        EXPECT_EQ(FindWindowsOfThisThread(), 1);
    }
    DestroyWindow(find);
}

TEST(FindWindowCaptions, FollowTheProgramCodePage)
{
    const struct {
        const char* ini;
        const wchar_t* generate;
        const wchar_t* down;
    } cases[] = {{"[System]\r\nCodePage=1252\r\n", L"Generate code, Last ways", L"Find Down"},
                 {"[System]\r\nCodePage=936\r\n", L"生成代码（以最后一次菜单选择的方式）", L"向下查找"},
                 {"[System]\r\nCodePage=950\r\n", L"生成代碼（以最後一次菜單選擇的方式）", L"向下尋找"}};
    for (const auto& c : cases) {
        // Each case starts its own program with its own settings text, since the captions follow
        // the code page set there.
        RunningOrvane orvane(c.ini);
        OpenFindContentWindow();
        HWND w = FindContentWindowHandle();
        ASSERT_NE(w, nullptr);
        wchar_t buffer[128]{};
        GetWindowTextW(w, buffer, 128);
        // The title stays English under every code page; only the box and button texts change.
        EXPECT_STREQ(buffer, L"Find Content");
        GetDlgItemTextW(w, kFindGenerateBox, buffer, 128);
        EXPECT_STREQ(buffer, c.generate);
        GetDlgItemTextW(w, kFindDownButtonId, buffer, 128);
        EXPECT_STREQ(buffer, c.down);
        RECT r{};
        GetWindowRect(w, &r);
        // The window's outer size, 437 by 138, is the same under every code page.
        EXPECT_EQ(r.right - r.left, 437);
        EXPECT_EQ(r.bottom - r.top, 138);
        EXPECT_EQ(GetWindow(w, GW_OWNER), gMainWindowHandle);
        DestroyWindow(w);
    }
}

} // namespace
