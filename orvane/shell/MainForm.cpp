/*
 * Defines the main window's shared handles and the program-wide values declared in MainForm.h,
 * with their starting values. Every window handle and previous window procedure stays null until
 * the controls are made, and the selection starts at the markers for no plug-in.
 */
#include "MainForm.h"

HWND gMainWindowHandle = nullptr;
MainForm gForm;

HWND gToolsToolbar = nullptr;
HWND gGameToolbar = nullptr;
HWND gSaveToolbar = nullptr;
HWND gResourceTree = nullptr;
HWND gNodeInfoTree = nullptr;
HWND gOtherPluginList = nullptr;
HWND gLoadOrderList = nullptr;
std::array<HWND, 3> gOptionButtons{};
TabTips gGameTabTips;
TabTips gRecordTypeTabTips;

WNDPROC gMainWindowPrevProc = nullptr;
WNDPROC gLoadOrderListPrevProc = nullptr;
WNDPROC gOtherPluginListPrevProc = nullptr;
std::vector<SubclassEntry> gSubclassedControls;
bool gControlSubclassReady = false;

bool gSuppressGameTabEvents = false;
float gSplitterRatio = 0.3f;
std::uint32_t gCpuMhz = 0;
// Starts as the identity mapping, with column i at number i.
std::array<int, 10> gRecordListColumns{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

bool gNotUseMultiThreaded = true;
std::string gTypeFilter;
int gEasyMode = 1;
std::string gBatchFileStem = "orv";
int gUpdateSetPlayer = 0;
bool gUpdateTxtOnExit = true;
int gExportNifMode = 0;
int gExportDdsMode = 0;
int gGenderPreference = 0;
std::string gNifViewerPath;
std::string gDdsViewerPath;
std::uint32_t gMusicVolume = 0xFFFF;
int gMusicDevice = 0;

WideText gSelectedPluginName;
std::string gSelectedPluginIndexText = "--";
int gSelectedPluginRow = -1;
std::vector<std::pair<std::string, std::int32_t>> gTypeCounts;
std::uint32_t gScanCodePage = 0;

std::uint32_t gTypeCodeCommand = 1;
WideText gSecondCodeBoxFile;
