/*
 * Keeps selected items in the system highlight colours in tree and list views: the prepaint stage
 * asks for a notification per item, and each item's prepaint recolours selected items before the
 * control draws them.
 */
#include "SelectionDrawing.h"

namespace {

void Highlight(COLORREF& text, COLORREF& back)
{
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    back = GetSysColor(COLOR_HIGHLIGHT);
}

} // namespace

std::optional<LRESULT> DrawTreeSelectionHighlighted(NMTVCUSTOMDRAW& draw)
{
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        const auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
        if (TreeView_GetItemState(draw.nmcd.hdr.hwndFrom, item, TVIS_SELECTED) & TVIS_SELECTED) {
            // Clearing the selected flag stops the control from painting its own selection colours
            // over the ones set next. The rest of the item is still drawn by default.
            draw.nmcd.uItemState &= ~UINT(CDIS_SELECTED);
            Highlight(draw.clrText, draw.clrTextBk);
        }
        return CDRF_DODEFAULT;
    }
    // Other stages return nothing, so the caller falls back to its usual handling.
    default: return std::nullopt;
    }
}

std::optional<LRESULT> DrawListSelectionHighlighted(NMLVCUSTOMDRAW& draw)
{
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        const int row = int(draw.nmcd.dwItemSpec);
        if (ListView_GetItemState(draw.nmcd.hdr.hwndFrom, row, LVIS_SELECTED) & LVIS_SELECTED) {
            draw.nmcd.uItemState &= ~UINT(CDIS_SELECTED);
            Highlight(draw.clrText, draw.clrTextBk);
        }
        return CDRF_DODEFAULT;
    }
    default: return std::nullopt;
    }
}
