/*
 * Fills the global seam table with placeholders and keeps a per-name count of how often each
 * placeholder ran. ResetSeams both installs the placeholders and clears the counts, so tests call
 * it to start from zero, and install functions overwrite members after it. It also runs once
 * during static initialization of this file. PlaceholderCallCount reads the counts back by member
 * name.
 */
#include "Seams.h"

#include "MainForm.h"

#include "core/ui/ListView.h"

#include <map>

Seams gSeams;

namespace {

// A function-local static is built on first use, so Count works whenever the first placeholder
// runs. std::less<> lets find take a string_view without building a std::string.
std::map<std::string, int, std::less<>>& CallCounts()
{
    static std::map<std::string, int, std::less<>> counts;
    return counts;
}

// operator[] inserts 0 for a name not yet seen and then increments it, so a first call leaves 1.
void Count(const char* member) { ++CallCounts()[member]; }

} // namespace

void ResetSeams()
{
    // The counts are cleared before the members are replaced, so each reset starts every member at
    // 0.
    CallCounts().clear();
    Seams& s = gSeams;
    s.LoadPluginList = [] { Count("LoadPluginList"); };
    // This is the only placeholder that does not count: it forwards every message to the shell's
    // own procedure so the window still works.
    s.MainWindowProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return ShellMainWindowProc(h, m, w, l); };
    s.OnRecordTypeTabChanged = [] { Count("OnRecordTypeTabChanged"); };
    s.BuildRecordTypeTable = [] { Count("BuildRecordTypeTable"); };
    s.BuildInsertCommandTable = [] { Count("BuildInsertCommandTable"); };
    s.BuildBodySlotTables = [] { Count("BuildBodySlotTables"); };
    s.WriteRunningLog = [](std::string_view) { Count("WriteRunningLog"); };
    s.StopScanAndWait = [] { Count("StopScanAndWait"); };
    s.ScanActive = [] {
        Count("ScanActive");
        return false;
    };
    s.RecordListCell = [](HWND list, int row, int column) {
        Count("RecordListCell");
        return std::u16string(ListViewGetItemText(list, row, column).View());
    };

    s.BuildCodesForType = [](std::string_view, std::uint32_t, bool, bool, bool, std::uint32_t) {
        Count("BuildCodesForType");
        return WideText{};
    };
    s.CommandMaskOfType = [](std::string_view) {
        Count("CommandMaskOfType");
        return std::uint32_t{0};
    };
    s.OnRecordListEvent = [](HWND, const NMHDR*) {
        Count("OnRecordListEvent");
        return false;
    };
    s.RunRecordAction = [](std::uint32_t, bool, bool) {
        Count("RunRecordAction");
        return 0;
    };
    s.UpdateAutoCodeFiles = [] { Count("UpdateAutoCodeFiles"); };
    s.SaveCodeBox = [](HWND, const WideText&, bool) { Count("SaveCodeBox"); };
    s.RefreshCodeFileLists = [] { Count("RefreshCodeFileLists"); };

    s.MusicSetViewMode = [](int) { Count("MusicSetViewMode"); };
    s.MusicClose = [] { Count("MusicClose"); };
    s.MusicDeviceCount = [] {
        Count("MusicDeviceCount");
        return 0;
    };
    s.MusicDeviceName = [](int) {
        Count("MusicDeviceName");
        return std::string();
    };
    s.SetMusicVolume = [](std::uint32_t, bool) {
        Count("SetMusicVolume");
        return 0;
    };
    s.OnFilesDropped = [](int, int, const WideText&, const WideText&) {
        Count("OnFilesDropped");
        return 0;
    };
    s.OnMusicAnimationTimer = [] { Count("OnMusicAnimationTimer"); };
    s.ClearGameMusicDialogFile = [] { Count("ClearGameMusicDialogFile"); };
    s.FindExternalTool = [](std::string_view, WideText*) {
        Count("FindExternalTool");
        return false;
    };
    s.FillRecordDetailPanel = [](HWND, bool, bool) { Count("FillRecordDetailPanel"); };
    s.TryOpenRecordResource = [] { Count("TryOpenRecordResource"); };
}

int PlaceholderCallCount(std::string_view member)
{
    auto it = CallCounts().find(member);
    // A name never called since the last reset, or not a member at all, reads 0.
    return it == CallCounts().end() ? 0 : it->second;
}

namespace {
// The table holds its placeholders before any code runs.
const bool kSeamsReady = (ResetSeams(), true);
} // namespace
