// The programs' folder as a user copies it: Orvane started from there opens a texture in
// Glimra and the archives in Marlune and Kestrin of that folder, through its own lookup.
#include "core/testing/Emulation.h"
#include "core/testing/ProcessHarness.h"
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"
#include "gamedata/testing/ArchiveWriter.h"
#include "gamedata/testing/PluginWriter.h"
#include "orvane/shell/AuxWindow.h"
#include "orvane/shell/MainForm.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

std::string Utf8Of(const fs::path& p)
{
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

int RowCount(HWND list) { return int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

POINT MiddleOfRow(HWND list, int row)
{
    const RECT r = RemoteListViewItemRect(list, row);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(ProgramFolder, OrvaneOpensTexturesInGlimraAndArchivesInMarluneAndKestrinBesideIt)
{
    ORV_SKIP_WHEN_HANDLE_READS_FAIL_UNDER_EMULATION();  // rows are found through Orvane's memory
    TempDir dir;
    const fs::path suite = dir.Path() / "Orvane suite";
    fs::copy(HostPath(ORV_SUITE_DIR), suite, fs::copy_options::recursive);

    // Skyrim with a plug-in of one misc item whose icon lies loose, and an archive of each kind.
    namespace pw = plugin_writer;
    const pw::Layout l{false};
    pw::HeaderSpec header;
    header.version = 1.7f;
    const pw::Bytes item =
        pw::Record(l, "MISC", 0x00000800,
                   pw::Cat({pw::SubZ("EDID", "Goldbar"), pw::SubZ("ICON", "interface\\icons\\goldbar.dds")}));
    dir.Write("Skyrim/Data/Mod.esp", pw::Plugin(l, header, {pw::TopGroup(l, "MISC", item)}));
    std::vector<std::uint8_t> dds = Bytes("DDS ");
    dds.resize(128 + 64, 0);
    dir.Write("Skyrim/Data/textures/interface/icons/goldbar.dds", dds);
    dir.Write("Skyrim/Data/Other.bsa", WriteBsa({{"meshes", "a.nif", {1, 2, 3}}}).bytes);
    dir.Write("Skyrim/Data/Other - Main.ba2", WriteBa2General({{"meshes\\b.nif", {4, 5, 6}}}).bytes);
    dir.Write("Local/plugins.txt", "*Mod.esp\r\n");
    fs::create_directories(dir.Path() / "My Games");
    fs::create_directories(dir.Path() / "temp");
    std::ofstream(suite / "Orvane.ini", std::ios::binary | std::ios::trunc)
        << "[PathSkyrim]\r\n1=" << Utf8Of(dir.Path() / "Skyrim") << "\\\r\n2=" << Utf8Of(dir.Path() / "Local")
        << "\\\r\n3=" << Utf8Of(dir.Path() / "My Games") << "\\\r\n[Options]\r\nGames=1\r\nEasyMode=0\r\n"
        << "[System]\r\nCodePage=1252\r\n";

    ProgramWatch glimra(suite / "Glimra.exe"), marlune(suite / "Marlune.exe"), kestrin(suite / "Kestrin.exe");
    RemoteProcess orvane;
    ASSERT_TRUE(orvane.Start(suite / "Orvane.exe", {}, EnvironmentWithTemp((dir.Path() / "temp").wstring())));
    HWND main = orvane.WaitForWindow(L"ORV", 20000);
    ASSERT_NE(main, nullptr);

    // The plug-in checked and scanned; a double click on its record opens the icon, the
    // record's one file, in the texture viewer.
    HWND loadOrder = nullptr;  // the main window's controls come a moment after it
    ASSERT_TRUE(PumpUntil([&] {
        loadOrder = GetDlgItem(GetDlgItem(main, kLoadOrderPanelId), kLoadOrderListId);
        return RowCount(loadOrder) > 0;
    }));
    PostMessageW(main, WM_COMMAND, kMenuSelectAllInverse, 0);
    PostMessageW(main, WM_COMMAND, kMenuSearchAllSelected, 0);
    HWND records = GetDlgItem(main, kRecordListId);
    ASSERT_TRUE(PumpUntil([&] { return RowCount(records) == 1 && IsWindowEnabled(loadOrder); }));
    const POINT record = MiddleOfRow(records, 0);
    PostDoubleClick(records, record.x, record.y);
    EXPECT_TRUE(glimra.WaitForStart());

    // Each archive of the loaded-archives window by its menu's last item, the archive viewer.
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(kLoadedArchivesButtonId, BN_CLICKED),
                 LPARAM(GetDlgItem(main, kLoadedArchivesButtonId)));
    HWND archives = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        HWND window = orvane.WaitForWindow(kLoadedArchivesWindowClass, 0);
        archives = GetDlgItem(window, kArchiveListId);
        return IsWindowVisible(window) && RowCount(archives) == 2;
    }));
    for (int row = 0; row < 2; ++row) {
        const std::wstring name = RemoteListViewText(archives, row, 0);
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        const POINT at = MiddleOfRow(archives, row);
        PostRightClick(archives, at.x, at.y);
        HWND menu = orvane.WaitForPopupMenu();
        ASSERT_NE(menu, nullptr);
        PostMessageW(menu, WM_KEYDOWN, VK_UP, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(menu); }));
        EXPECT_TRUE((name.ends_with(L".bsa") ? marlune : kestrin).WaitForStart());
    }
    EXPECT_EQ(orvane.CloseAndWait(main), std::optional<DWORD>(0));
}

} // namespace
