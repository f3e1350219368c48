// Custom drawing of the main window's code file, record and resource lists and its two
// trees: the colours come from ListColours; here they are put into the notifications,
// and the controls' own selection drawing is switched off.
#include "orvane/browser/LoadOrderWindow.h"

#include "core/ui/ListView.h"
#include "orvane/browser/TreeItemColours.h"
#include "orvane/browser/ListColours.h"
#include "orvane/shell/MainForm.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// A MainForm handle member paired with its list kind. The member pointer keeps the table constant
// while the handle itself is read from gForm at draw time.
struct ListKind {
    HWND MainForm::*member;
    DrawnList kind;
};
// RecordList and TypeRecordList share the Records rules.
constexpr ListKind kDrawnLists[] = {
    {&MainForm::CodeFileAutoList, DrawnList::CodeFileAuto},
    {&MainForm::CodeFileOtherList, DrawnList::CodeFileOther},
    {&MainForm::RecordList, DrawnList::Records},
    {&MainForm::TypeRecordList, DrawnList::Records},
    {&MainForm::ResourceList, DrawnList::Resources},
};

// A linear scan of the table; nullopt for any other window, so the caller goes on to try the
// trees.
std::optional<DrawnList> KindOf(HWND list)
{
    for (const ListKind& l : kDrawnLists)
        if (list == gForm.*l.member)
            return l.kind;
    return std::nullopt;
}

// The row stage's colours of the row being drawn: its cells that no rule colours keep them,
// whatever an earlier cell of the row was given.
struct RowStage {
    // The list and row the saved colours belong to. The row starts at DWORD_PTR(-1), so no row
    // index matches it before a row stage has run.
    HWND list = nullptr;
    DWORD_PTR row = DWORD_PTR(-1);
    DrawColours colours;
};
RowStage gRowStage;

// Asks the control for the row's selected bit.
bool RowSelected(HWND list, int row)
{
    return (SendMessageW(list, LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

// With nullopt, the colours already in the notification are left as they are.
void Paint(COLORREF& text, COLORREF& background, const std::optional<DrawColours>& colours)
{
    if (!colours)
        return;
    text = colours->text;
    background = colours->background;
}

LRESULT DrawList(HWND list, DrawnList kind, NMLVCUSTOMDRAW& draw)
{
    const int row = int(draw.nmcd.dwItemSpec);
    switch (draw.nmcd.dwDrawStage) {
    // Asks for a notification for each row.
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        Paint(draw.clrText, draw.clrTextBk, RowStageColours(RowSelected(list, row)));
        // Clearing the item state drops the selected and focus flags, so the control does not draw
        // its own selection highlight over the chosen colours.
        draw.nmcd.uItemState = 0;
        // Saved after Paint, so this holds the row's final colours: the row stage's white on
        // orange, or the control's own colours when the row is unselected.
        gRowStage = {list, draw.nmcd.dwItemSpec, {draw.clrText, draw.clrTextBk}};
        // The auto list stops here, so its cells are drawn in the row colours just set.
        return WantsSubItemStage(kind) ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        // Cell text is fetched from the control only for the columns the rule asks for.
        auto cell = [&](int column) { return ListViewGetItemText(list, row, column).Str(); };
        std::optional<DrawColours> colours = CellColours(kind, row, draw.iSubItem, RowSelected(list, row), cell);
        // A cell that no rule colours gets the row's colours back, not whatever an earlier cell of
        // the same row was given. The list and row must match, so colours saved for another row or
        // list are never used.
        if (!colours && gRowStage.list == list && gRowStage.row == draw.nmcd.dwItemSpec)
            colours = gRowStage.colours;
        Paint(draw.clrText, draw.clrTextBk, colours);
        draw.nmcd.uItemState = 0;
        return CDRF_DODEFAULT;
    }
    default: return CDRF_DODEFAULT;
    }
}

// items and colours run in parallel: the k-th node's colours are the k-th entry.
LRESULT DrawTree(const std::vector<HTREEITEM>& items, const std::vector<TreeItemColours>& colours,
                 NMTVCUSTOMDRAW& draw)
{
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
        std::optional<DrawColours> own;
        // k equals items.size() when the node is not in the list.
        auto k = std::size_t(std::find(items.begin(), items.end(), item) - items.begin());
        // A node that is not found, or has no colour entry, is drawn with no colours of its own.
        if (k < items.size() && k < colours.size())
            own = DrawColours{colours[k].text, colours[k].background};
        // The tree's caret item counts as the selected node.
        bool selected = reinterpret_cast<HTREEITEM>(SendMessageW(draw.nmcd.hdr.hwndFrom, TVM_GETNEXTITEM, TVGN_CARET,
                                                                 0)) == item;
        Paint(draw.clrText, draw.clrTextBk, TreeNodeColours(own, selected));
        draw.nmcd.uItemState = 0;
        return CDRF_DODEFAULT;
    }
    default: return CDRF_DODEFAULT;
    }
}

} // namespace

// Returns nullopt for anything that is not a custom-draw notification from one of these lists or
// trees, leaving the caller to handle it.
std::optional<LRESULT> OnMainWindowCustomDraw(NMHDR& header)
{
    if (header.code != NM_CUSTOMDRAW || !header.hwndFrom)
        return std::nullopt;
    if (std::optional<DrawnList> kind = KindOf(header.hwndFrom))
        return DrawList(header.hwndFrom, *kind, reinterpret_cast<NMLVCUSTOMDRAW&>(header));
    if (header.hwndFrom == gResourceTree)
        return DrawTree(gResourceTreeItems, gResourceTreeColours, reinterpret_cast<NMTVCUSTOMDRAW&>(header));
    if (header.hwndFrom == gNodeInfoTree)
        return DrawTree(gNodeInfoItems, gNodeInfoColours, reinterpret_cast<NMTVCUSTOMDRAW&>(header));
    return std::nullopt;
}
