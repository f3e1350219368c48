/*
 * Holds the one registered listener and the scan-active flag, and carries out the Publish calls.
 * Each call changes gRecordRows or gTypeCounts and then tells the listener. The start call is the
 * exception: it tells the listener first, while the old rows still exist.
 */
#include "orvane/browser/ScanResults.h"

#include "orvane/shell/MainForm.h"

namespace {

ScanListener gListener;
bool gScanActive = false;

} // namespace

void SetScanListener(ScanListener listener)
{
    gListener = std::move(listener);
}

bool ScanActive()
{
    return gScanActive;
}

void PublishScanActive(bool active)
{
    gScanActive = active;
}

void PublishScanStarted(RecordRowStore* previousRows)
{
    // The lists hear of the start before any row goes, so they can empty themselves while their
    // row numbers are still valid.
    if (gListener.started)
        gListener.started();
    // Moving out leaves gRecordRows in an unspecified state, so clear() makes it empty explicitly.
    RecordRowStore old = std::move(gRecordRows);
    gRecordRows.clear();
    if (previousRows)
        *previousRows = std::move(old);
    gTypeCounts.clear();
}

void PublishRows(std::vector<RecordRow> rows)
{
    // Number of the first new row. For example, 8192 stored rows plus 100 new ones give
    // rowsAdded(8192, 100).
    auto first = std::uint32_t(gRecordRows.size());
    gRecordRows.Append(std::move(rows));
    if (gListener.rowsAdded)
        gListener.rowsAdded(first, std::uint32_t(gRecordRows.size()) - first);
}

void PublishScanFinished(const std::vector<TypeCount>& counts)
{
    // The counts are copied in before the listener runs, so it can read either gTypeCounts or its
    // argument.
    gTypeCounts.clear();
    for (const TypeCount& c : counts)
        gTypeCounts.emplace_back(c.type, c.count);
    if (gListener.finished)
        gListener.finished(counts);
}
