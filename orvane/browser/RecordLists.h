// The record area of the main window: RecordList (every record of the last scan),
// TypeRecordList (one record type per tab) and TypeCodeBox, switched by RecordTypeTabs.
// Both lists are virtual over the row model of RecordView.h.
#pragma once
#ifdef _WIN32
#include "orvane/browser/RecordRows.h"
#include "orvane/browser/RecordView.h"

#include "core/text/WideText.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern RecordView gAllRecordsView;   // RecordList
extern RecordView gTypeRecordsView;  // TypeRecordList
// Per type tab (1-based tab i at i - 1): its rows once filled, and whether no row had a name.
extern std::vector<std::optional<std::vector<std::uint32_t>>> gTypeTabRows;
extern std::vector<int> gTypeTabNameHidden;
// Row numbers kept out of TypeRecordList because the player cannot use them.
extern std::vector<std::uint32_t> gHeldBackRows;

// Hints of the record-type tabs of the last scan ("ALL" first).
extern std::vector<std::u16string> gTypeTabHints;

// The tab-change seam and the lists' listener to the scan (ScanResults.h).
void InstallRecordListSeams();
// Columns, owner-data handling and the tab change; idempotent; needs the main window.
void InstallRecordLists();
// Every row, tab, stored tab and held-back row gone. With previousRows the old rows are
// moved there (freeing a million rows takes a while).
void ResetRecordLists(RecordRowStore* previousRows = nullptr);
// Rows shown without a scan (benchmarks, pictures, tests).
void AppendRecordRows(std::vector<RecordRow> rows);
// The tabs of a finished scan with their captions and hints.
void ShowRecordTypeTabs(const std::vector<TypeCount>& counts);
void OnRecordTypeTabChanged();
void ShowTypeCommandMenus(std::string_view type);
// The command of TypeCodeBox's menu the user chose: the type tabs generate it (a tab whose
// type lacks it generates its first allowed one); with a change the shown tab is made again
// unless noRefresh.
void SetTypeCommandChoice(std::uint32_t bit, bool noRefresh);
// The record type of the current tab ("" for "ALL").
[[nodiscard]] std::string CurrentTabType();
// The list shown (RecordList or TypeRecordList) and its view; nullptr when neither is shown.
[[nodiscard]] HWND VisibleRecordList();
[[nodiscard]] RecordView* ViewOf(HWND list);
// Tells a list that its view changed (count and repaint).
void RefreshRecordList(HWND list);
void OnRecordListHeaderClick(HWND list, int column);
// The code page of the record names of the last scan.
[[nodiscard]] std::uint32_t ScanNameCodePage();
#endif
