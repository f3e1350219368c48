// Screenshot helper (not shipped): Orvane over a scratch Skyrim folder (ResourceGame_test.h),
// scanned, with a record's detail panel: "resources" (the armor's resource list with the
// texture tree of its first mesh), "nodeinfo" (the misc item's Node Info page) or "menu" (the
// resource list's pop-up menu over the first mesh row) or "missing" (a misc item whose mesh is
// found nowhere, its menu over the icon row). Arguments: scratch folder, code page, view.
#include "orvane/shell/ShotStart.h"
#include "orvane/assets/AssetSeams.h"
#include "orvane/assets/ResourceActions.h"
#include "orvane/assets/ResourceGame_test.h"

#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"
#include "core/native/ProcessSupport.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/UiResources.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/game/GamePathSet.h"
#include "orvane/browser/BrowserSeams.h"
#include "orvane/browser/PluginScan.h"
#include "orvane/browser/RecordLists.h"
#include "orvane/codegen/RecordActions.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/StartRoutine.h"

#include <commctrl.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void Pump()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void SelectRecord(const std::string& type, const std::string& editorId)
{
    for (std::size_t i = 0; i < gTypeCounts.size(); ++i)
        if (gTypeCounts[i].first == type)
            TabCtrl_SetCurSel(gForm.RecordTypeTabs, int(i + 1));
    OnRecordTypeTabChanged();
    for (int r = 0; r < gTypeRecordsView.Count(); ++r)
        if (gTypeRecordsView.Row(r).editorId == editorId)
            ListView_SetItemState(gForm.TypeRecordList, r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Pump();
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4)
        return 2;
    namespace fs = std::filesystem;
    const fs::path scratch = argv[1];
    const std::wstring codePage = argv[2];
    const std::wstring view = argv[3];
    fs::create_directories(scratch / "Game" / "Data");
    resource_game::WriteResourceGame([&](const std::string& name, const resource_game::Bytes& bytes) {
        const fs::path target = (scratch / "Game" / "Data" / fs::path(name)).make_preferred();
        fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    });
    // Skyrim's tab selected and its folder set: the plug-ins show under their own game.
    const WideText gameFolder = WideText::FromWide((scratch / "Game").wstring());
    const std::string game = WideToCodePage(gameFolder, 0) + "\\";
    if (!shot::StartOrvane(scratch,
                           shot::SettingsHead(codePage) +
                               "NotUseMultiThreaded=1\r\nGames=1\r\n[Window]\r\nSite=10,10,1010,700\r\n[PathSkyrim]\r\n1=" +
                               WideToUtf8(gameFolder) + "\\\r\n",
                           [] {
                               InstallBrowserSeams();
                               InstallCodegenSeams();
                               InstallAssetSeams();
                           }))
        return 1;
    Pump();  // the first activation loads the selected game's lists; the rows below replace them

    constexpr int kSkyrim = 1;
    gCurrentGame = kSkyrim;
    gCurrentGameId = "Skyrim";
    gGameFolders[kSkyrim] = game;
    gDataFolders[kSkyrim] = game + "Data\\";
    gGameTempFolders[kSkyrim] = PathTextOf(scratch / "OrvTemp");
    gArchiveLists[kSkyrim] = "";
    gPathResolver.SetRoots({game + "Data\\"});
    ListViewClear(gLoadOrderList);
    for (const auto& [name, index, checked] : {std::tuple{u"Mod.esp", u"01", true}, std::tuple{u"Skyrim.esm", u"00", false}}) {
        int row = ListViewInsertItem(gLoadOrderList, W(u""), std::nullopt, {.stateImage = checked ? 2 : 1});
        ListViewSetItemText(gLoadOrderList, row, 1, W(name));
        ListViewSetItemText(gLoadOrderList, row, 2, W(index));
    }
    SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_UNCHECKED, 0);
    gTypeFilter = "ARMO|ARMA|NPC_|MISC";
    StartScan(ScanRequestFromLists(true));
    MSG msg{};
    while (ScanActive() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The scan replaced the game's archives with its (empty) list.
    gArchiveSets[kSkyrim].SetDataFolder(game + "Data\\");
    gArchiveSets[kSkyrim].OpenArchive("Test.bsa");
    gCurrentGame = kSkyrim;  // the scan's end went back to the selected game tab
    gCurrentGameId = "Skyrim";
    if (view == L"nodeinfo") {
        TabCtrl_SetCurSel(gForm.DetailTabs, kPageNodeInfo);
        SelectRecord("MISC", "Bell");
        TreeView_SelectItem(gNodeInfoTree, nullptr);
    } else {
        const bool missing = view == L"missing";
        TabCtrl_SetCurSel(gForm.DetailTabs, kPageResources);
        if (missing)
            SelectRecord("MISC", "Goldbar");
        else
            SelectRecord("ARMO", "Boots");
        ListView_SetItemState(gForm.ResourceList, missing ? 1 : 0, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        Pump();
    }
    if (view == L"menu" || view == L"missing") {
        RECT row{};
        ListView_GetItemRect(gForm.ResourceList, view == L"missing" ? 1 : 0, &row, LVIR_BOUNDS);
        POINT p{row.left + 120, row.top + 6};
        ClientToScreen(gForm.ResourceList, &p);
        SetCursorPos(p.x, p.y);
        OnResourceListRightClick();
    }
    return RunMessageLoop();
}
