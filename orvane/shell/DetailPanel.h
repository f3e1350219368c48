// The record detail panel in the place of the scan log: DetailTabs with the pages
// "Resources" (ResourceList over the texture tree), "Node Info" (gNodeInfoTree),
// "Batch Code" (BatchCodeEditor) and the code file page (SecondCodeBox).
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <cstdint>

// Pages of DetailTabs.
enum DetailPageIndex : int { kPageResources = 0, kPageNodeInfo = 1, kPageBatchCode = 2, kPageCodeFile = 3 };

// Whether the data pages were filled for the selected record; a page not filled yet is
// filled on the first switch to it.
extern bool gResourcesPageBuilt;
extern bool gNodeInfoPageBuilt;

// How often the panel was hidden: work for the shown record stops when this changes.
extern std::uint64_t gDetailPanelHidings;

// show: the panel instead of the scan log. !show: the panel goes, and SecondCodeBox or the
// scan log takes its place.
void ShowRecordDetailPanel(bool show, bool showSecondCodeBox);
// The panel's page change (also run by ShowRecordDetailPanel).
void OnDetailTabChanged();
// Places ResourceList alone over the page, or over the texture tree when the tree has items.
void LayoutResourcesPage();
// The record list whose selected row the panel shows: RecordList when visible, else
// TypeRecordList.
[[nodiscard]] HWND DetailRecordList();
// The code file page is a tab only while a code file is open.
void ShowCodeFilePage(bool shown);
#endif
