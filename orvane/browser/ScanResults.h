// What a scan hands to the record lists: the rows of gRecordRows, the type counts of
// gTypeCounts and whether a scan runs. The scan writes them through the Publish calls and
// knows nothing of the lists; the lists read them and hear of changes through the one
// listener they register.
#pragma once
#ifdef _WIN32
#include "orvane/browser/RecordRows.h"
#include "orvane/browser/RecordView.h"

#include <cstdint>
#include <functional>
#include <vector>

struct ScanListener {
    // A scan starts; the rows and counts of the last one are about to go.
    std::function<void()> started;
    // Rows first .. first + count - 1 of gRecordRows arrived.
    std::function<void(std::uint32_t first, std::uint32_t count)> rowsAdded;
    // A scan ended with these types, in the order first met (gTypeCounts holds them too).
    std::function<void(const std::vector<TypeCount>& counts)> finished;
};
void SetScanListener(ScanListener listener);

// True from the start of a scan until its end has run on the UI thread. Every entry that
// touches the reader, caches, archive sets, filter or record lists checks it first.
[[nodiscard]] bool ScanActive();

// The scan's side, UI thread only.
void PublishScanActive(bool active);
// The listener empties the lists, then the old rows move to previousRows (the scan frees
// them off the UI thread) or go, and the counts are emptied.
void PublishScanStarted(RecordRowStore* previousRows);
void PublishRows(std::vector<RecordRow> rows);
void PublishScanFinished(const std::vector<TypeCount>& counts);
#endif
