// Screenshot helper (not shipped): Orvane over a scratch Oblivion folder holding two real
// plug-ins, scanned, with the record area in one view: "all" (RecordList), "type" (the
// Books tab), "code" (the Books tab's code), "damaged" (RecordList after a scan that also
// met a copy of the second plug-in cut in half) or "batch" (the batch code page: Add run on
// three Books rows of each plug-in, then again on the first plug-in's, which raises amounts)
// or "failed" (RecordList after a scan that also met a checked plug-in missing from Data),
// "codefiles" (both code file lists filled from the game folder, titles from the settings,
// one file open in the second code box with its caption and save toolbar), "bulkmenu"
// (the batch page as "batch", for the editor's menu the screenshot script opens) or
// "heldtext" (the game folder holds another game's program: the code file lists hold the
// default file's row alone and the status line says why; text typed into the batch editor
// cannot be saved there, and "Save to orv.txt" asks before it replaces it).
// Arguments: scratch folder, folder of the two plug-ins, code page, view, and optionally the
// window's width (1010 when not given).
#include "orvane/shell/ShotStart.h"
#include "orvane/browser/BrowserSeams.h"
#include "orvane/browser/PluginScan.h"
#include "orvane/browser/RecordLists.h"
#include "orvane/codegen/CodeFiles.h"
#include "orvane/codegen/ConsoleCodeBuilder.h"
#include "orvane/codegen/RecordActions.h"

#include "core/files/PathResolver.h"
#include "core/native/ProcessSupport.h"
#include "core/ui/NativeWindows.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/UiResources.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/game/GamePathSet.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainWindow.h"
#include "orvane/shell/StartRoutine.h"

#include <commctrl.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 5)
        return 2;
    namespace fs = std::filesystem;
    fs::path scratch = argv[1];
    fs::path plugins = argv[2];
    std::wstring codePage = argv[3];
    std::wstring view = argv[4];
    fs::create_directories(scratch / "Game" / "Data");
    for (const char* name : {"Blank.esm", "Blank - Master Dependent.esm"})
        fs::copy_file(plugins / name, scratch / "Game" / "Data" / name, fs::copy_options::overwrite_existing);
    const bool damaged = view == L"damaged";
    const bool failed = view == L"failed";
    const std::wstring width = argc > 5 ? argv[5] : L"1010";
    if (damaged) {
        std::ifstream in(plugins / "Blank - Master Dependent.esm", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(scratch / "Game" / "Data" / "Cut.esm", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // Oblivion's tab selected, its folder and its plugins.txt set: the plug-ins show under
    // their own game.
    fs::create_directories(scratch / "Profile");
    std::ofstream(scratch / "Profile" / "plugins.txt", std::ios::binary) << "Blank.esm\r\nBlank - Master Dependent.esm\r\n";
    auto folder = [&](const char* name) { return WideToUtf8(WideText::FromWide((scratch / name).wstring())) + "\\"; };
    const std::string settings = shot::SettingsHead(codePage) + "NotUseMultiThreaded=0\r\nGames=4\r\n[PathOblivion]\r\n1=" +
                                 folder("Game") + "\r\n2=" + folder("Profile") + "\r\n[Window]\r\nSite=" +
                                 (argc > 5 ? "0,0," : "10,10,") + std::string(width.begin(), width.end()) +
                                 ",700\r\n[AutoUpdateTXT]\r\nOblivion=Armour.txt,Spells.txt,\r\n"
                                 "[CodeFunctionRemarkOblivion]\r\nArmour.txt=\xE7\x9B\x94\xE7\x94\xB2 Armour\r\n"
                                 "\xE6\xAD\xA6\xE5\x99\xA8.txt=\xE6\xAD\xA6\xE5\x99\xA8 Weapons\r\n"
                                 "Spells.txt=Spells\r\n";
    const bool held = view == L"heldtext";
    if (view == L"codefiles" || held) {
        // The default file, two updated ones and two others; one of them named in Chinese.
        const fs::path game = scratch / "Game";
        std::ofstream(game / (held ? "Fallout3.exe" : "Oblivion.exe"), std::ios::binary) << "MZ";
        std::ofstream(game / "orv.txt", std::ios::binary) << "#Blank.esm\r\nplayer.additem 01000ADE 1\r\n";
        std::ofstream(game / "Armour.txt", std::ios::binary) << "#Blank.esm\r\nplayer.additem 01000ADE 1\r\n";
        std::ofstream(game / "Spells.txt", std::ios::binary) << "#Blank.esm\r\nplayer.addspell 01000B10\r\n";
        std::ofstream(game / "Notes.txt", std::ios::binary) << "; notes\r\n";
        std::ofstream(game / L"\u6B66\u5668.txt", std::ios::binary)
            << "\xEF\xBB\xBF#Blank - Master Dependent.esm\r\nplayer.additem 02000ADF 1   ;\xE9\x93\x81\xE5\x89\x91 Iron sword\r\n"
               "player.additem 02000AE0 1   ;\xE9\x92\xA2\xE5\x89\x91 Steel sword\r\n";
    }
    if (!shot::StartOrvane(scratch, settings, [] {
            InstallBrowserSeams();
            InstallCodegenSeams();
        }))
        return 1;
    PumpPendingMessages();  // the first activation loads the selected game's lists; the rows below replace them

    gCurrentGame = 4;
    gCurrentGameId = "Oblivion";
    gGameFolders[4] = WideToCodePage(WideText::FromWide((scratch / "Game").wstring()), 0) + "\\";
    gPathResolver.SetRoots({gGameFolders[4] + "Data\\"});
    ListViewClear(gLoadOrderList);
    struct Row {
        const char16_t* name;
        const char16_t* index;
        bool checked;
    };
    std::vector<Row> rows = {{u"Blank - Master Dependent.esm", u"02", true}, {u"Blank.esm", u"01", true},
                             {u"Oblivion.esm", u"00", false}};
    if (damaged)
        rows.insert(rows.begin(), {u"Cut.esm", u"03", true});
    if (failed)
        rows.insert(rows.begin(), {u"Missing.esp", u"03", true});
    for (const Row& r : rows) {
        int row = ListViewInsertItem(gLoadOrderList, W(u""), std::nullopt, {.stateImage = r.checked ? 2 : 1});
        ListViewSetItemText(gLoadOrderList, row, 1, W(r.name));
        ListViewSetItemText(gLoadOrderList, row, 2, W(r.index));
    }
    SendMessageW(gOptionButtons[0], BM_SETCHECK, view == L"code" || held ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(gOptionButtons[1], BM_SETCHECK, BST_CHECKED, 0);
    StartScan(ScanRequestFromLists(true));
    MSG msg{};
    while (ScanActive() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (view != L"all" && !damaged && !failed) {
        TabCtrl_SetCurSel(gForm.RecordTypeTabs, 1);
        OnRecordTypeTabChanged();
    }
    if (view == L"codefiles") {
        FillCodeFileLists();
        HWND other = gForm.CodeFileOtherList;
        for (int row = 0; row < ListViewGetItemCount(other); ++row)
            if (ListViewGetItemText(other, row, 1).Str() == u"\u6B66\u5668.txt") {
                SetListViewRowSelected(other, row, true);
                OpenCodeFileInSecondBox(ListViewGetItemText(other, row, 1));
            }
    }
    if (held) {
        FillCodeFileLists();
        TabCtrl_SetCurSel(gForm.DetailTabs, kPageBatchCode);
        ShowRecordDetailPanel(true, false);
        NMHDR change{gForm.DetailTabs, UINT_PTR(kDetailTabsId), UINT(TCN_SELCHANGE)};
        SendMessageW(gMainWindowHandle, WM_NOTIFY, kDetailTabsId, LPARAM(&change));
        SetControlTextWide(gForm.BatchCodeEditor, W(u"#Blank.esm\r\nplayer.additem 01000ADE 5   ;typed\r\n"));
        gBatchEditorModified = true;
        PostMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(kMenuTypeCodeSaveToBatch, 0), 0);
    }
    if (view == L"bulkmenu")
        AttachCodeBoxEvents();  // the right click reaches the editor's menu
    if (view == L"batch" || view == L"bulkmenu") {
        // The codes go to the page the detail tabs have selected; the panel shows with the
        // first selected row.
        TabCtrl_SetCurSel(gForm.DetailTabs, kPageBatchCode);
        const int rows = ListViewGetItemCount(gForm.TypeRecordList);
        for (int pass : {0, 1, 0}) {
            SetListViewRowSelected(gForm.TypeRecordList, std::nullopt, false);
            for (int row = 0; row < rows; ++row)
                if ((pass == 0) == (row < 9) && row % 3 == 0)
                    SetListViewRowSelected(gForm.TypeRecordList, row, true);
            OnRecordActionMenu(kCmdAdd);
        }
        // The batch page as a click on its tab shows it: the editor and its save toolbar.
        NMHDR change{gForm.DetailTabs, UINT_PTR(kDetailTabsId), UINT(TCN_SELCHANGE)};
        SendMessageW(gMainWindowHandle, WM_NOTIFY, kDetailTabsId, LPARAM(&change));
    }
    return RunMessageLoop();
}
