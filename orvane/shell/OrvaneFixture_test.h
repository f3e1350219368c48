// Test fixtures: Orvane's real main window started in this process, three ways.
// - RunningOrvane: from a scratch run folder holding the given Orvane.ini, seams as placeholders
//   (or installed by the caller's function).
// - OrvaneWindow: over a scratch Skyrim whose plug-in lists the first activation fills
//   (the browser's seams installed).
// - ScanWindow: over a scratch Oblivion folder with rows in the load-order list and the scan
//   driven to its end.
// Shell tests use only RunningOrvane and the helpers; the other two need the browser linked.
#pragma once

#include "orvane/browser/BrowserSeams.h"
#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/browser/PluginScan.h"
#include "orvane/browser/RecordLists.h"
#include "orvane/browser/RecordTypeTable.h"

#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/UiState.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/plugin/PluginCache.h"
#include "gamedata/plugin/PluginReader.h"
#include "gamedata/testing/PluginWriter.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainWindow.h"
#include "orvane/shell/Seams.h"
#include "orvane/shell/StartRoutine.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <richedit.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane_fixture {

using testing_support::TempDir;

inline void Pump()
{
    testing_support::PumpMessages();
}

// Sends WM_CLOSE to the main window and runs its message loop out.
inline void CloseMainWindow()
{
    if (!gMainWindowHandle)
        return;
    SendMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
}

// A top-level window of this thread with the class name, or null (other test programs on
// the same display have windows of the same classes).
struct ThreadWindowSearch {
    const wchar_t* className;
    HWND found;
};

// A named callback: the 32-bit build cannot pass a lambda as a stdcall procedure.
inline BOOL CALLBACK MatchThreadWindow(HWND h, LPARAM lp)
{
    auto* s = reinterpret_cast<ThreadWindowSearch*>(lp);
    wchar_t name[128]{};
    GetClassNameW(h, name, 128);
    if (lstrcmpW(name, s->className) != 0)
        return TRUE;
    s->found = h;
    return FALSE;
}

// A top-level window of this thread with the class name, or null (test programs side by side
// on one display have windows of the same classes).
inline HWND ThreadWindow(const wchar_t* className)
{
    ThreadWindowSearch search{className, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchThreadWindow, LPARAM(&search));
    return search.found;
}

inline std::function<void()>& PendingModalStep()
{
    static std::function<void()> step;
    return step;
}

inline void CALLBACK RunPendingModalStep(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    std::function<void()> step = std::move(PendingModalStep());
    PendingModalStep() = nullptr;
    if (step)
        step();
}

// Runs step once, soon, from whatever message loop runs then: the way to act inside a modal
// window or message box that the next call opens. A step may arm the next one.
inline void WhenModal(std::function<void()> step, UINT delayMs = 20)
{
    PendingModalStep() = std::move(step);
    SetTimer(nullptr, 0, delayMs, RunPendingModalStep);
}

// The text of a message box (#32770) of this thread, and its caption; presses the button.
struct MessageBoxSeen {
    std::wstring caption;
    std::wstring text;
};
inline MessageBoxSeen AnswerMessageBox(int button)
{
    MessageBoxSeen seen;
    HWND box = ThreadWindow(L"#32770");
    if (!box)
        return seen;
    wchar_t buffer[2048]{};
    GetWindowTextW(box, buffer, 2048);
    seen.caption = buffer;
    GetDlgItemTextW(box, 0xFFFF, buffer, 2048);
    seen.text = buffer;
    PostMessageW(box, WM_COMMAND, WPARAM(button), 0);
    return seen;
}

// Runs this thread's messages for the time given.
inline void WaitAndPump(DWORD ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
}

// A left click on the row as the mouse gives it (the window comes to the front, the click is
// posted to the list), and then the time in which a click on the selected row would open the
// title's editor.
inline void ClickRow(HWND list, int row)
{
    SetForegroundWindow(gMainWindowHandle);
    RECT r{};
    ListView_GetItemRect(list, row, &r, LVIR_BOUNDS);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    WaitAndPump(GetDoubleClickTime() + 200);
}

// Times the main window lost the front (counted by a hook on this thread's messages).
inline int gMainWindowDeactivations = 0;

inline LRESULT CALLBACK CountDeactivations(int code, WPARAM wp, LPARAM lp)
{
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->hwnd == gMainWindowHandle && m->message == WM_ACTIVATE && LOWORD(m->wParam) == WA_INACTIVE)
        ++gMainWindowDeactivations;
    return CallNextHookEx(nullptr, code, wp, lp);
}

// A key going down or up on the keyboard, as SendInput takes it.
inline INPUT KeyInput(WORD key, bool up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.wScan = WORD(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

// Keys pressed on the keyboard (SendInput) in order and released in reverse order; they reach
// whatever has the focus. Test programs side by side on one display take the front now and
// then (a window of theirs shows and goes), which moves the focus and ends a title's editing:
// when the main window lost the front meanwhile, it is brought back with the focus on the
// window given (where the user left it) and the keys are pressed again. done tells that the
// keys did what they should (by default: the main window kept the front); keys that were
// handled while the front stayed are never pressed again, so a key that does nothing fails.
inline bool PressKeys(HWND focus, std::initializer_list<WORD> keys, const std::function<bool()>& done = nullptr)
{
    struct Hook {
        HHOOK h = SetWindowsHookExW(WH_CALLWNDPROC, CountDeactivations, nullptr, GetCurrentThreadId());
        ~Hook() { UnhookWindowsHookEx(h); }
    } hook;
    std::vector<INPUT> inputs;
    for (WORD key : keys)
        inputs.push_back(KeyInput(key, false));
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        inputs.push_back(KeyInput(*key, true));
    auto inFront = [] { return GetForegroundWindow() == gMainWindowHandle; };
    bool restore = !inFront();
    for (int attempt = 0; attempt < 30; ++attempt) {
        const int deactivations = gMainWindowDeactivations;
        if (restore) {
            if (!IsWindow(focus))
                return false;
            SetForegroundWindow(gMainWindowHandle);
            Pump();
            SetFocus(focus);
            Pump();
            if (!inFront() || GetFocus() != focus || deactivations != gMainWindowDeactivations) {
                WaitAndPump(100);
                continue;
            }
        }
        if (SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
            continue;
        // Until the keys are handled (a slow, emulated run takes longer) and a little after.
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 150 || (HIWORD(GetQueueStatus(QS_KEY)) && GetTickCount() - start < 5000)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            Pump();
        }
        const bool kept = deactivations == gMainWindowDeactivations && inFront();
        if (done ? done() : kept)
            return true;
        if (kept)
            return false;
        restore = true;
    }
    return false;
}

// A registry key in the 32-bit view, removed again at the end of the test.
struct RegistryFixtureKey {
    HKEY root;
    std::wstring path;
    RegistryFixtureKey(HKEY r, std::wstring p, const wchar_t* name, DWORD type, const void* data, DWORD size)
        : root(r), path(std::move(p))
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    ~RegistryFixtureKey() { RegDeleteKeyExW(root, path.c_str(), KEY_WOW64_32KEY, 0); }
};

// A click on a toolbar button as the toolbar reports it to parent.
inline void ClickToolbarButton(HWND parent, HWND bar, int barId, int command)
{
    NMMOUSE click{};
    click.hdr = {bar, UINT_PTR(barId), UINT(NM_CLICK)};
    click.dwItemSpec = DWORD_PTR(command);
    SendMessageW(parent, WM_NOTIFY, click.hdr.idFrom, LPARAM(&click));
}

// A mouse click on the middle of a button, as a user makes it: only when the button is
// shown, has a size, and is the topmost child of its parent there (no sibling covers it).
// False (and no click) otherwise.
inline bool ClickWhereSeen(HWND control)
{
    RECT r{};
    if (!control || !IsWindowVisible(control) || !GetClientRect(control, &r) || r.right <= 0 || r.bottom <= 0)
        return false;
    POINT middle{r.right / 2, r.bottom / 2};
    POINT inParent = middle;
    HWND parent = GetParent(control);
    MapWindowPoints(control, parent, &inParent, 1);
    RECT parentClient{};
    GetClientRect(parent, &parentClient);
    if (!PtInRect(&parentClient, inParent) ||
        ChildWindowFromPointEx(parent, inParent, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT) != control)
        return false;
    // Pressed and released in one go: another program taking the front between the two takes
    // the capture from the button, which then ignores the release (seen with test programs side
    // by side). A button's press does not wait for the release, as a list view's does.
    SendMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(middle.x, middle.y));
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(middle.x, middle.y));
    for (int i = 0; i < 3; ++i)
        Pump();
    return true;
}

inline std::string Narrow(const std::u16string& s)
{
    return WideToUtf8(WideText(s));
}

// A control's text with every line break as "\n".
inline std::string WindowText(HWND h)
{
    int n = GetWindowTextLengthW(h);
    std::wstring text(std::size_t(n) + 1, L'\0');
    GetWindowTextW(h, text.data(), n + 1);
    text.resize(wcslen(text.c_str()));
    std::string out = WideToUtf8(WideText::FromWide(text));
    std::string joined;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')
            continue;
        joined += out[i] == '\r' ? '\n' : out[i];
    }
    return joined;
}

inline std::string LogText()
{
    return WindowText(gForm.ScanLogBox);
}

// The colour of the scan log's text where `part` first starts; -1 when it is not there.
inline COLORREF LogColourAt(const std::wstring& part)
{
    FINDTEXTEXW find{};
    find.chrg = {0, -1};
    find.lpstrText = part.c_str();
    LRESULT at = SendMessageW(gForm.ScanLogBox, EM_FINDTEXTEXW, 1 /* FR_DOWN */, LPARAM(&find));
    if (at < 0)
        return COLORREF(-1);
    SendMessageW(gForm.ScanLogBox, EM_SETSEL, at, at + 1);
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    SendMessageW(gForm.ScanLogBox, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
    return format.crTextColor;
}

inline std::string TabText(int i)
{
    wchar_t buffer[128]{};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 128;
    TabCtrl_GetItem(gForm.RecordTypeTabs, i, &item);
    return WideToUtf8(WideText::FromWide(buffer));
}

// The clipboard's text as UTF-8.
inline std::string ClipboardUtf8()
{
    return WideToUtf8(WideText(testing_support::ClipboardText()));
}

// Shows the type tab of a record type as a click on it would (ALL when the last scan has
// no such tab).
inline void ShowTypeTab(const std::string& type)
{
    int tab = 0;
    for (std::size_t i = 0; i < gTypeCounts.size(); ++i)
        if (gTypeCounts[i].first == type)
            tab = int(i + 1);
    TabCtrl_SetCurSel(gForm.RecordTypeTabs, tab);
    OnRecordTypeTabChanged();
}

// A plug-in of a TES4 header with masters and flags and nothing else.
inline std::vector<std::uint8_t> Plugin(const std::vector<std::string>& masters, std::uint32_t flags = 0)
{
    using namespace plugin_writer;
    Bytes data = Sub("HEDR", Cat({U32Bytes(0x3F733333), U32Bytes(0), U32Bytes(0x800)}));
    for (const std::string& m : masters) {
        Bytes mast = Cat({SubZ("MAST", m), Sub("DATA", Cat({U32Bytes(0), U32Bytes(0)}))});
        data.insert(data.end(), mast.begin(), mast.end());
    }
    Bytes file;
    PutText(file, "TES4");
    PutU32(file, std::uint32_t(data.size()));
    PutU32(file, flags);
    PutU32(file, 0);
    PutU32(file, 0);
    PutU32(file, 0);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// A list cell in the system code page.
inline std::string Cell(HWND list, int row, int column)
{
    return WideToCodePage(ListViewGetItemText(list, row, column), 0);
}

// The first row whose "MOD Name" is name, or -1.
inline int RowOf(HWND list, const std::string& name)
{
    for (int r = 0; r < ListViewGetItemCount(list); ++r)
        if (Cell(list, r, 1) == name)
            return r;
    return -1;
}

// The "MOD Name" column top to bottom, comma-joined.
inline std::string Names(HWND list)
{
    std::string s;
    for (int r = 0; r < ListViewGetItemCount(list); ++r)
        s += (r ? "," : "") + Cell(list, r, 1);
    return s;
}

// Orvane started from a scratch folder with the given Orvane.ini, shown and first activated;
// closed (settings saved) by Close or at the end of the test. installSeams runs after the
// seams are reset and before the start.
class RunningOrvane {
public:
    explicit RunningOrvane(std::string_view ini, std::string_view folder = "\xE6\xB5\x8B\xE8\xAF\x95",  // 测试
                           void (*installSeams)() = nullptr)
    {
        Start(ini, folder, installSeams);
    }
    ~RunningOrvane() { Close(); }
    RunningOrvane(const RunningOrvane&) = delete;
    RunningOrvane& operator=(const RunningOrvane&) = delete;

    void Close() { CloseMainWindow(); }
    std::string SavedIni() const
    {
        auto bytes = testing_support::ReadAll(std::filesystem::path(run_.WStr()) / "Orvane.ini");
        return std::string(bytes.begin(), bytes.end());
    }
    const TempDir& Dir() const { return dir_; }
    WideText Folder() const { return run_; }

protected:
    struct Deferred {};
    explicit RunningOrvane(Deferred) {}
    // Files a fixture puts into Dir() go there before this.
    void Start(std::string_view ini, std::string_view folder, void (*installSeams)())
    {
        ResetSeams();
        if (installSeams)
            installSeams();
        run_ = dir_.WPath(folder);
        dir_.Write(std::string(folder) + "/Orvane.ini", ini);
        RunStartUpIn(run_);
        for (int i = 0; i < 5; ++i)
            Pump();
    }

    TempDir dir_;
    WideText run_;
};

// Orvane's main window over a scratch Skyrim: Data holds A.esp, B.esp (master A.esp) and
// Other.esp, plugins.txt lists Skyrim.esm, A.esp, B.esp. Closed, with its message loop run
// out, when the object goes.
class OrvaneWindow : public RunningOrvane {
public:
    OrvaneWindow() : RunningOrvane(Deferred{})
    {
        dir_.Write("game/Data/A.esp", Plugin({}));
        dir_.Write("game/Data/B.esp", Plugin({"A.esp"}));
        dir_.Write("game/Data/Other.esp", Plugin({}));
        dir_.Write("profile/plugins.txt", "Skyrim.esm\nA.esp\nB.esp\n");
        const std::string base = PathTextOf(dir_.Path()) + "\\";
        Start("[System]\r\nCodePage=1252\r\n[Options]\r\nGames=1\r\nEasyMode=0\r\n[PathSkyrim]\r\n1=" + base +
                  "game\\\r\n2=" + base + "profile\\\r\n",
              "run", InstallBrowserSeams);
        if (gMainWindowHandle && gCurrentGameId != "Skyrim") {
            SendMessageW(gForm.GameTabs, TCM_SETCURSEL, 1, 0);
            OnGameTabChanged();
        }
    }
    ~OrvaneWindow()
    {
        if (!gMainWindowHandle)
            return;
        Close();
        gShuttingDown = false;  // the process goes on: later tests load lists without a window
    }

    std::string PluginsTxt() const
    {
        auto bytes = testing_support::ReadAll(dir_.Path() / "profile" / "plugins.txt");
        return {bytes.begin(), bytes.end()};
    }
};

struct ListRow {
    std::string name;
    std::string index;
    bool checked = true;
};

// Orvane started over a scratch game folder of Oblivion with the given plug-ins in its Data
// folder and in the load-order list (first-loaded at the bottom).
class ScanWindow : public RunningOrvane {
public:
    explicit ScanWindow(bool worker, std::uint32_t codePage = 1252) : RunningOrvane(Deferred{})
    {
        Start("[System]\r\nCodePage=" + std::to_string(codePage) + "\r\n[Options]\r\nNotUseMultiThreaded=" +
                  (worker ? "0" : "1") + "\r\n",
              "Orvane", InstallRecordListSeams);
        BuildRecordTypeTable();
        BuildBodySlotTables();
        SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_UNCHECKED, 0);  // lists, not code
        gCurrentGame = 4;
        gCurrentGameId = "Oblivion";
        gameFolder_ = WideToCodePage(dir_.WPath("Game"), 0) + "\\";
        gGameFolders[4] = gameFolder_;
        gDataFolders[4] = gameFolder_ + "Data\\";
        gGameCodePages[4] = 1252;
        gArchiveLists[4] = "";
        gPathResolver.SetRoots({gameFolder_ + "Data\\"});
        gPluginCaches.clear();
        gPluginReader.Reset();
    }
    ~ScanWindow() { Close(); }
    void Close()
    {
        CloseMainWindow();
        gPluginCaches.clear();
        gPluginReader.Reset();
    }
    void Put(const std::string& name, std::span<const std::uint8_t> bytes) { dir_.Write("Game/Data/" + name, bytes); }
    void PutReal(const std::string& relative, const std::string& name)
    {
        auto bytes = testing_support::ReadAll(testing_support::RealDataDir() / relative);
        Put(name, bytes);
    }
    void List(const std::vector<ListRow>& plugins)
    {
        ListViewClear(gLoadOrderList);
        for (const ListRow& p : plugins) {
            int row = ListViewInsertItem(gLoadOrderList, W(u""), std::nullopt, {.stateImage = p.checked ? 2 : 1});
            ListViewSetItemText(gLoadOrderList, row, 1, CodePageToWide(p.name, 0));
            ListViewSetItemText(gLoadOrderList, row, 2, CodePageToWide(p.index, 0));
        }
    }
    // Scans the checked rows and waits for the end.
    void Scan()
    {
        ASSERT_TRUE(StartScan(ScanRequestFromLists(true)));
        WaitForEnd();
    }
    void WaitForEnd()
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ScanActive() && std::chrono::steady_clock::now() < until) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
        }
        ASSERT_FALSE(ScanActive());
    }
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < gAllRecordsView.Count(); ++i)
            out.push_back(Narrow(gAllRecordsView.Cell(i, column)));
        return out;
    }
    // The cell as the list control shows it.
    static std::string ListCell(HWND list, int row, int column) { return WideToUtf8(ListViewGetItemText(list, row, column)); }
    std::string GameFolder() const { return gameFolder_; }

private:
    std::string gameFolder_;
};

} // namespace orvane_fixture
