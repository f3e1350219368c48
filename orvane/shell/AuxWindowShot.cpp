// Screenshot helper (not shipped): Orvane's main window with one of its smaller windows open
// over a scratch Skyrim whose Data folder holds generated archives. Arguments: scratch folder,
// code page, window: settings, archives, archives-selected, find, number, sponsors, update.
#include "orvane/shell/ShotStart.h"
#include "core/ui/WindowCalls.h"
#include "orvane/shell/AuxWindow.h"
#include "orvane/shell/FindWindow.h"
#include "orvane/shell/LoadedArchivesWindow.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/NumberEntryWindow.h"
#include "orvane/shell/SettingsWindow.h"
#include "orvane/shell/SponsorsWindow.h"
#include "orvane/shell/StartRoutine.h"
#include "orvane/shell/UpdateNoticeWindow.h"

#include "core/native/ProcessSupport.h"
#include "core/text/CodePage.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/UiResources.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/testing/ArchiveWriter.h"

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Writes bytes as the whole file, replacing any earlier one; the stream is a temporary, so the
// file is closed when this statement ends.
void Put(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Fewer than three arguments (scratch folder, code page, window) end the run with exit code 2
    // before anything is made.
    if (argc < 4)
        return 2;
    namespace fs = std::filesystem;
    const fs::path scratch = argv[1];
    const std::wstring codePage = argv[2];
    const std::wstring view = argv[3];
    const fs::path data = scratch / L"Skyrim" / L"Data";
    fs::create_directories(data);
    // Four archives in Data: Meshes holds a 3-byte a.nif and a 3000-byte b.dds, Textures one
    // 90000-byte c.dds, X.BSA has an upper-case extension, and e.bsa is an empty file.
    Put(data / L"Skyrim - Meshes.bsa",
        WriteBsa({{"meshes", "a.nif", {1, 2, 3}}, {"textures", "b.dds", std::vector<std::uint8_t>(3000, 7)}}).bytes);
    Put(data / L"Skyrim - Textures.bsa", WriteBsa({{"textures", "c.dds", std::vector<std::uint8_t>(90000, 1)}}).bytes);
    Put(data / L"X.BSA", WriteBsa({{"meshes", "x.nif", {9}}}).bytes);
    Put(data / L"e.bsa", {});
    // The game folder in UTF-8 with a trailing backslash, written after "1=" in the [PathSkyrim]
    // section.
    const std::string game = WideToUtf8(WideText::FromWide((scratch / L"Skyrim").wstring())) + "\\";
    // When Orvane does not start with these settings, the run ends with exit code 1.
    if (!shot::StartOrvane(scratch,
                           shot::SettingsHead(codePage) + "Games=1\r\n[Window]\r\nSite=4,4,1000,740\r\n[PathSkyrim]\r\n1=" +
                               game + "\r\n[Normally]\r\nBatch-txt=orv\r\n",
                           [] {}))
        return 1;
    const auto pump = [] { PumpPendingMessages(); };
    // Runs what the start left queued, so the main window has handled it before a smaller window
    // opens over it.
    pump();
    if (view == L"settings") {
        OpenSettingsWindow(gMainWindowHandle);
    } else if (view == L"archives" || view == L"archives-selected") {
        // Opens the Meshes archive in archive set 1 before the window shows, so the list has
        // something loaded.
        gArchiveSets[1].OpenArchive("Skyrim - Meshes.bsa");
        ShowLoadedArchivesWindow();
        if (view == L"archives-selected") {
            HWND list = GetDlgItem(LoadedArchivesWindowHandle(), kArchiveListId);
            LVITEMW item{};
            // LVM_SETITEMSTATE changes only the bits in stateMask: row 1 becomes selected and
            // focused, then row 2 only selected, leaving two rows selected with the focus on the
            // first.
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(list, LVM_SETITEMSTATE, 1, LPARAM(&item));
            item.stateMask = LVIS_SELECTED;
            item.state = LVIS_SELECTED;
            SendMessageW(list, LVM_SETITEMSTATE, 2, LPARAM(&item));
            SetFocus(list);
        }
    } else if (view == L"find") {
        OpenFindContentWindow();
    } else if (view == L"number") {
        OpenNumberEntryWindow(gMainWindowHandle);
    } else if (view == L"sponsors") {
        OpenSponsorsWindow(gMainWindowHandle);
    } else if (view == L"update") {
        gUpdateInfo = {"", "2.1.0", std::string(kDownloadAddress), "Faster scans.^Find window."};
        OpenUpdateNoticeWindow(gMainWindowHandle);
    }
    // The process's exit code is what the message loop returns.
    return RunMessageLoop();
}
