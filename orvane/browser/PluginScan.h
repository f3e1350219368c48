// The plug-in scan: reads the chosen plug-ins into their caches and fills the record lists.
// It runs on a worker thread unless [Options] NotUseMultiThreaded says otherwise. The UI
// thread copies everything the scan needs before it starts, the worker never touches a
// window (log lines, progress, rows and the reader's questions travel through one locked
// queue and one posted wake-up), and the end of the scan runs on the UI thread.
#pragma once
#ifdef _WIN32
#include "orvane/browser/RecordRows.h"
#include "orvane/browser/ScanResults.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct ScanPluginItem {
    std::string name;    // "MOD Name"
    std::string index;   // "0x"
    std::string remark;  // "Note"
    std::string path;    // resolved on the UI thread
};

// Everything a scan reads, copied on the UI thread.
struct ScanRequest {
    std::vector<ScanPluginItem> plugins;  // in scan order
    std::string typeFilter;
    std::int32_t game = -1;  // index into the per-game lists and gArchiveSets
    std::string gameId;
    std::string gameFolder;
    std::string archiveList;
    std::uint32_t gameCodePage = 0;
    std::vector<LoadOrderPair> loadOrder;
    bool autoModBsa = true;
    bool autoModMainBsa = false;
    bool onWorker = true;
};

// Menu handlers: every checked row of the visible plug-in list, or the selected row.
void OnSearchAllSelectedMods();
void OnSearchEquipInfo();
// The one start routine of every scan (the menus and the codes export use it). False when a
// scan is running already or nothing was asked.
bool StartScan(ScanRequest request);
// Reads the visible plug-in list and the current game into a request (UI thread).
[[nodiscard]] ScanRequest ScanRequestFromLists(bool checkedRows);
// The status line's figures of the game's last scan, or the version when it has none.
void ShowScanFiguresOfGame(std::int32_t game);

// The main window's stop-and-wait hook: tells a running scan to stop and waits for its
// worker, letting messages run; whatever the worker queued is dropped.
void StopScanAndWait();

// The scan's members of the seam table (stop-and-wait, the scan menus, tables).
void InstallScanSeams();

// Full paths of the plug-ins of the last finished scan, in scan order.
extern std::vector<std::string> gScannedFiles;
// Test hook: runs after the scan's end has been shown.
extern void (*gScanFinishedHook)();
#endif
