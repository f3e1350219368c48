/*
 * Fills a record's detail panel with a resource list of the files its subrecords name and a tree
 * of its header, flags and subrecords. FillRecordDetailPanel is the entry point: it takes the
 * focused or selected row of a record list and reads that record from its plug-in cache. It then
 * lists resources through ListRecordResources and AddResourceRow, and builds the tree last with
 * BuildNodeInfoTree. Resource rows come from path-like text subrecords, armour and addon models,
 * music track files and loose FaceGen head meshes. The tree build pumps messages as it goes, so it
 * works on its own copy of the record and gives up once gBuildGeneration or the panel's hide count
 * changes, which StopNodeInfoBuild can force.
 */
#include "orvane/assets/RecordDetail.h"

#include "orvane/assets/NifResources.h"
#include "orvane/assets/SubrecordValue.h"
#include "orvane/browser/RecordLists.h"
#include "orvane/browser/RecordRows.h"
#include "orvane/codegen/ConsoleCodeBuilder.h"
#include "orvane/browser/TreeItemColours.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/MainForm.h"

#include "core/files/PathResolver.h"
#include "core/text/CodePage.h"
#include "core/text/WideText.h"
#include "core/ui/ListView.h"
#include "core/ui/TreeView.h"
#include "gamedata/game/AssetLocator.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/plugin/PluginCache.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// Raised when each build starts and by StopNodeInfoBuild; a build that finds it changed after a
// pump returns at once.
std::uint64_t gBuildGeneration = 0;
// Set when a build starts and cleared only when a build runs to its end; a build that returns
// early leaves it to the build that replaced it.
bool gBuildRunning = false;

// All text put into the resource list and the node tree passes through here.
WideText Sys(std::string_view text) { return CodePageToWideBare(text, 0); }

std::string Lower(std::string s)
{
    // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative
    // values, which it does not accept.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string ExtensionOf(std::string_view path)
{
    // For example, "meshes\a.b\file" has its last dot before the last backslash and so gets no
    // extension, "x\Boots.NIF" gives "nif", and a name ending in a dot gives an empty one.
    std::size_t dot = path.find_last_of('.');
    std::size_t slash = path.find_last_of("\\/");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
        return {};
    return Lower(std::string(path.substr(dot + 1)));
}

std::uint32_t GameCodePage()
{
    // Gives 0 when no game is chosen or the game's index has no code page entry.
    return gCurrentGame >= 0 && std::size_t(gCurrentGame) < gGameCodePages.size() ? gGameCodePages[std::size_t(gCurrentGame)]
                                                                                  : 0;
}

void EnsureResourceColumns()
{
    HWND list = gForm.ResourceList;
    // Columns are made only once: later calls return as soon as the list has any.
    if (!list || ListViewColumnCount(list) > 0)
        return;
    struct Column {
        const char16_t* title;
        int width;
    } const columns[] = {{u"Site", 64}, {u"FormID", 60}, {u"EDID", 100}, {u"Path", 200}, {u"Info", 80}};
    for (const Column& c : columns)
        ListViewInsertColumn(list, W(c.title), {.width = c.width});
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    // Eight hex digits whole in the list's font, with the cell's margins.
    const int digits = int(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, LPARAM(L"DDDDDDDD")));
    ListViewSetColumnWidth(list, 1, std::max(60, digits + 16));
}

// A FormID as the plug-in of cache cacheIndex writes it, in its load-order form: the index of
// the master its top byte names, or the plug-in's own, as the load-order list gives them.
std::string LoadOrderFormOf(std::int32_t cacheIndex, std::uint32_t id)
{
    // Cache indexes start at 1; outside the caches the FormID is shown as plain hex without
    // load-order translation.
    if (cacheIndex < 1 || std::size_t(cacheIndex) > gPluginCaches.size())
        return FormatFormIdHex(id);
    std::vector<LoadOrderPair> pairs;
    // The pairs are read afresh from the load-order list's columns 2 and 1 on every call; without
    // a list there are none.
    for (int row = 0; gLoadOrderList && row < ListViewGetItemCount(gLoadOrderList); ++row)
        pairs.push_back({WideToCodePage(ListViewGetItemText(gLoadOrderList, row, 2), 0),
                         WideToCodePage(ListViewGetItemText(gLoadOrderList, row, 1), 0)});
    const PluginCache& cache = gPluginCaches[std::size_t(cacheIndex - 1)];
    // The masters come from the plug-in's header, mapped to their load-order indexes.
    const std::vector<std::string> masters =
        MasterLoadOrderIndexes(SplitMasterNames(cache.Header().masters), gCurrentGameId, pairs);
    std::string path = cache.GetPath();
    const std::size_t slash = path.find_last_of("\\/");
    // The plug-in's own index is looked up by its file name without the folder.
    const std::string own = ConsoleCodeBuilder::LoadOrderIndexOf(pairs, slash == std::string::npos ? path : path.substr(slash + 1));
    return LoadOrderFormIdText(OwnerIndexText(id, masters, own), id);
}

void AppendRow(const std::string& label, const std::string& formId, const std::string& editorId,
               const std::string& path, const std::string& source)
{
    HWND list = gForm.ResourceList;
    // A failed insert gives a negative row, and the other columns are then left unset.
    int row = ListViewInsertItem(list, Sys(label));
    if (row < 0)
        return;
    ListViewSetItemText(list, row, 1, Sys(formId));
    ListViewSetItemText(list, row, 2, Sys(editorId));
    ListViewSetItemText(list, row, 3, Sys(path));
    ListViewSetItemText(list, row, 4, Sys(source));
}

std::string SubrecordText(const PluginRecord& record, std::int32_t i)
{
    // The text ends at the first zero byte; without one the whole subrecord is taken.
    std::span<const std::uint8_t> data = record.SubrecordView(i);
    auto end = std::find(data.begin(), data.end(), std::uint8_t(0));
    return std::string(data.begin(), end);
}

std::uint32_t U32At(std::span<const std::uint8_t> d, std::size_t at)
{
    // Little-endian, so bytes 01 02 03 04 give 0x04030201; the caller must have four bytes from at
    // onwards.
    return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 |
           std::uint32_t(d[at + 3]) << 24;
}

std::string FormIdText(std::uint32_t id) { return FormatFormIdHex(id); }

// Rows of the referenced record's first subrecord of each signature; formId: the reference's
// load-order form.
void ReferencedRows(const PluginRecord& target, const std::string& formId,
                    std::initializer_list<std::pair<const char*, const char*>> wanted, bool everyOne)
{
    // Signatures are searched in the order given, and subrecords are numbered from 1.
    for (auto [signature, label] : wanted) {
        for (std::int32_t j = 1; j <= target.SubrecordCount(); ++j)
            if (target.SubrecordIs(j, signature)) {
                AddResourceRow(SubrecordText(target, j), label, formId, target.EditorId(), true);
                // Without everyOne, only the first subrecord of each signature gives a row.
                if (!everyOne)
                    break;
            }
    }
}

std::string FileNameOf(const std::string& path)
{
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// FaceGen head meshes of an NPC: under its own plug-in's name and its masters' (the record's
// own cache's masters), the plug-in's first; only loose files count.
void AddFaceGenRows(const PluginRecord& record, std::int32_t cacheIndex, const RecordRow& row)
{
    // cacheIndex is 1-based and must be valid; FillRecordDetailPanel checks it before calling.
    const PluginCache& cache = gPluginCaches[std::size_t(cacheIndex - 1)];
    std::vector<std::string> candidates;
    const std::string& masters = cache.Header().masters;
    // The header lists the masters separated by CRLF; empty names, such as the one after a final
    // CRLF, are skipped.
    for (std::size_t at = 0; at < masters.size();) {
        std::size_t end = masters.find("\r\n", at);
        std::string name = masters.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!name.empty())
            candidates.push_back(name);
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    // The plug-in's own file name goes last, so the reversed walk below tries it first, then the
    // masters from last to first.
    candidates.push_back(FileNameOf(cache.GetPath()));
    // The top byte is dropped, so 0x01012345 becomes 0x012345 before formatting.
    const std::string id = FormatFormIdHex(record.GetFormId() & 0xFFFFFFu);
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const std::string relative = "actors\\character\\FaceGenData\\FaceGeom\\" + *it + "\\" + id + ".NIF";
        // The check resolves the path below meshes\, but the row shows it without that folder;
        // only meshes that resolve give a row.
        if (gPathResolver.Resolve("meshes\\" + relative, false).empty())
            continue;
        std::u16string info1 = row.info1;
        // Each row takes the record row's label, FormID and EDID, with the source "Alone".
        AppendRow(WideToCodePage(WideText(info1, true), 0), row.formId, row.editorId, relative, "Alone");
    }
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Reposting WM_QUIT leaves it for the main message loop, which would otherwise never see
        // it and keep running.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

struct NodeAdder {
    HWND tree;
    // Each item and its colour are pushed at the same index, which keeps gNodeInfoItems and
    // gNodeInfoColours parallel; the second colour is always white.
    HTREEITEM Add(HTREEITEM parent, const WideText& text, COLORREF colour, LPARAM data)
    {
        HTREEITEM item = TreeViewInsertItem(tree, parent, text, {.lParam = data});
        gNodeInfoItems.push_back(item);
        gNodeInfoColours.push_back({colour, 0xFFFFFF});
        return item;
    }
};

COLORREF LetterColour(const std::string& letter)
{
    // Letters other than these four draw in black.
    if (letter == "I")
        return 0xC06000;
    if (letter == "F")
        return 0xFF0090;
    if (letter == "i")
        return 0xFF8080;
    if (letter == "b")
        return 0xFFFF00;
    return 0x000000;
}

} // namespace

void AddResourceRow(std::string path, const std::string& label, const std::string& formIdText,
                    const std::string& editorId, bool includeMissing)
{
    // Empty text gives no row, not even a weight variant.
    if (path.empty())
        return;
    std::string source;
    // A missing file is listed only when it names one (an extension): a text with a
    // backslash alone is no resource.
    const std::string ext = ExtensionOf(path);
    // A missing file is listed only when includeMissing is set and its extension holds no ']'.
    if (AssetSource(path, source) || (includeMissing && !ext.empty() && ext.find(']') == std::string::npos))
        AppendRow(label, formIdText, editorId, path, source);
    // Shorter paths cannot end in "_0.nif" or "_1.nif".
    if (path.size() < 6)
        return;
    const std::string tail = Lower(path.substr(path.size() - 6));
    if (tail != "_1.nif" && tail != "_0.nif")
        return;
    std::string variant = path;
    // Swaps the weight digit: in "armor\boots_1.nif" the '1' sits at size - 5, giving
    // "armor\boots_0.nif". The variant is tried even when the path itself gave no row.
    variant[variant.size() - 5] = tail[1] == '1' ? '0' : '1';
    // Only a variant that exists: most meshes have one weight.
    std::string variantSource;
    if (AssetSource(variant, variantSource))
        AppendRow(label, formIdText, editorId, variant, variantSource);
}

void ListRecordResources(const PluginRecord& record, bool clearFirst, std::int32_t pluginIndex,
                         const std::string& loadOrderFormId)
{
    EnsureResourceColumns();
    if (clearFirst)
        ListViewClear(gForm.ResourceList);
    // Only these two game ids get the ARMO-to-ARMA and MUSC-to-MUST look-ups below.
    const bool newGame = gCurrentGameId == "Fallout4" || gCurrentGameId == "Skyrim";
    const std::string type = record.Type();
    // A load-order FormID passed by the caller is used as given; otherwise it is worked out from
    // the plug-in.
    const std::string formId =
        loadOrderFormId.empty() ? LoadOrderFormOf(pluginIndex, record.GetFormId()) : loadOrderFormId;
    const std::string editorId = record.EditorId();
    const std::uint32_t codePage = GameCodePage();
    for (std::int32_t i = 1; i <= record.SubrecordCount(); ++i) {
        std::span<const std::uint8_t> data = record.SubrecordView(i);
        auto is = [&](const char* s) { return record.SubrecordIs(i, s); };
        // Armour model paths get fixed labels here; MODL is handled by the two branches after this
        // one.
        if (type == "ARMO" && (is("MOD2") || is("MOD4") || is("MOD3"))) {
            AddResourceRow(SubrecordText(record, i), is("MOD2") ? "MaleGND" : is("MOD4") ? "FemaleGND" : "Female",
                           formId, editorId, true);
        } else if (type == "ARMO" && is("MODL") && newGame && data.size() == 4) {
            // In these games a four-byte MODL is a FormID; the ARMA it names gives a row for every
            // model subrecord of each listed signature.
            PluginRecord arma;
            const std::uint32_t id = U32At(data, 0);
            // The record found must carry the exact FormID asked for, or no rows are added.
            if (FindRecordByFormId(pluginIndex, "ARMA", id, arma) && arma.GetFormId() == id)
                ReferencedRows(arma, LoadOrderFormOf(pluginIndex, id), {{"MOD2", "Male"}, {"MOD3", "Female"}, {"MOD4", "Male1st"}, {"MOD5", "Female1st"}},
                               true);
        } else if (type == "ARMO" && is("MODL")) {
            // Any other MODL, in any game, is read as a path.
            AddResourceRow(SubrecordText(record, i), "Male", formId, editorId, true);
        } else if (type == "MUSC" && is("TNAM") && newGame && data.size() % 4 == 0) {
            // TNAM holds consecutive four-byte track FormIDs; each MUST found gives its first ANAM
            // and its first BNAM.
            for (std::size_t at = 0; at + 4 <= data.size(); at += 4) {
                PluginRecord track;
                const std::uint32_t id = U32At(data, at);
                if (FindRecordByFormId(pluginIndex, "MUST", id, track))
                    ReferencedRows(track, LoadOrderFormOf(pluginIndex, id), {{"ANAM", "ANAM"}, {"BNAM", "BNAM"}},
                                   false);
            }
        } else {
            // Any other subrecord counts only when it formats as text ('S') with a backslash and
            // at least five characters; its label is its four-letter signature, lowest byte first.
            SubrecordValue v = FormatSubrecordValue(data, codePage, false, false);
            std::u16string_view text = v.wide.View();
            if (v.letter == "S" && text.find(u'\\') != std::u16string_view::npos && text.size() >= 5) {
                const std::uint32_t sig = std::uint32_t(record.SubrecordSignature(i));
                const std::string label{char(sig), char(sig >> 8), char(sig >> 16), char(sig >> 24)};
                AddResourceRow(WideToCodePage(v.wide, 0), label, formId, editorId, true);
            }
        }
    }
}

// Makes a running build return at its next pump without starting a new one.
void StopNodeInfoBuild() { ++gBuildGeneration; }

bool NodeInfoBuildRunning() { return gBuildRunning; }

void BuildNodeInfoTree(const PluginRecord& original)
{
    HWND tree = gNodeInfoTree;
    if (!tree)
        return;
    // Our own copy: the pumps let a rescan replace the caches meanwhile.
    const PluginRecord record = original;
    // This build's own generation; a later build or StopNodeInfoBuild changes the global, and the
    // check after the next pump then ends this build.
    const std::uint64_t generation = ++gBuildGeneration;
    const std::uint64_t hidings = gDetailPanelHidings;  // a rescan, a game change or a plug-in click
    gBuildRunning = true;
    // Drawing stays off while items are added and is turned on only at the pumps and at the end.
    SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    TreeView_DeleteAllItems(tree);
    // The item and colour lists are emptied together with the tree so their indexes keep matching.
    gNodeInfoItems.clear();
    gNodeInfoColours.clear();
    NodeAdder add{tree};
    std::string headerText = record.Type() + ":0x" + FormIdText(record.GetFormId());
    if (record.CompressedFlag())
        headerText += "*Archive";
    // Compressed records get their own colour and the "*Archive" mark; the header's item data is
    // the record's data offset.
    HTREEITEM header = add.Add(nullptr, Sys(headerText), record.CompressedFlag() ? 0x800080 : 0x000000,
                               LPARAM(record.GetDataOffset()));
    // The flags node carries the flags as item data, with the flags in hex and the version words
    // below it.
    HTREEITEM flags = add.Add(header, ChooseUiTextWide("Flags", "\xB1\xEA\xD6\xBE"), 0x000000, LPARAM(record.Flags()));
    add.Add(flags, Sys("0x" + FormIdText(record.Flags())), 0xFF0000, 0);
    std::vector<std::uint8_t> version = record.VersionBytes();
    // Version bytes are shown only when there are at least four, padded with zeros to whole words,
    // so six bytes give two items.
    if (version.size() >= 4) {
        while (version.size() % 4)
            version.push_back(0);
        for (std::size_t at = 0; at < version.size(); at += 4)
            add.Add(flags, Sys("0x" + FormIdText(U32At(version, at))), 0x000000, 0);
    }
    TreeView_Expand(tree, header, TVE_EXPAND);
    TreeView_Expand(tree, flags, TVE_EXPAND);
    const std::uint32_t codePage = GameCodePage();
    ULONGLONG lastPump = GetTickCount64();
    for (std::int32_t i = 1; i <= record.SubrecordCount(); ++i) {
        // Every 20 ms or more the tree is drawn and messages run. After the pump this build ends
        // if it is no longer current, if the panel was hidden, if the main window is gone or if
        // the tree was destroyed.
        if (GetTickCount64() - lastPump >= 20) {
            // Drawn only at the pumps: an item added under an expanded node with drawing on
            // repaints the tree at once, about 20 ms an item under wine.
            SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(tree, nullptr, TRUE);
            Pump();
            lastPump = GetTickCount64();
            if (generation != gBuildGeneration || hidings != gDetailPanelHidings || !gMainWindowHandle ||
                !IsWindow(tree))
                return;  // a newer build owns the tree (and the running flag) now
            SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
        }
        std::span<const std::uint8_t> data = record.SubrecordView(i);
        const std::uint32_t sig = std::uint32_t(record.SubrecordSignature(i));
        // The signature's four characters, lowest byte first.
        const std::string name{char(sig), char(sig >> 8), char(sig >> 16), char(sig >> 24)};
        SubrecordValue v = FormatSubrecordValue(data, codePage, true, true);
        const LPARAM position = LPARAM(record.SubrecordPosition(i));
        if (v.Shown() && v.letter == "S") {
            // Text values are looked up as game assets: found ones, unfound text with a known
            // asset extension, and other text each get their own colour.
            GameAsset asset = FindGameAsset(WideToCodePage(v.wide, 0), true, false);
            const std::string ext = asset.found ? asset.extension : ExtensionOf(WideToCodePage(v.wide, 0));
            COLORREF colour = asset.found ? 0x0080FF
                              : (ext == "nif" || ext == "dds" || ext == "wav" || ext == "xwm" || ext == "hkx" ||
                                 ext == "tri")
                                  ? 0x008000
                                  : 0xC080FF;
            add.Add(header, WideConcat(Sys(name + ":"), v.wide), colour, position);
        } else if (v.Shown()) {
            add.Add(header, Sys(name + ":" + v.text), LetterColour(v.letter), position);
        } else {
            // Values that FormatSubrecordValue does not show become a node with the byte count,
            // with hex lines below it.
            HTREEITEM raw = add.Add(header, Sys(name + ":Byre." + std::to_string(data.size())), 0x000000, position);
            // Up to 16 bytes make one line (an empty field an empty one), more go 16 a line.
            std::size_t line = 0;
            // The at == 0 test makes an empty field give one empty line; 40 bytes give lines of
            // 16, 16 and 8 in alternating colours.
            for (std::size_t at = 0; at == 0 || at < data.size(); at += 16, ++line) {
                std::size_t n = std::min<std::size_t>(16, data.size() - at);
                add.Add(raw, Sys(BytesToHexText(data.subspan(at, n), " ", 1)), line % 2 == 0 ? RGB(0, 100, 150) : 0,
                        LPARAM(data.size()));
            }
        }
    }
    // The final redraw and the cleared flag are reached only when no newer build took over.
    SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(tree, nullptr, TRUE);
    gBuildRunning = false;
}

void FillRecordDetailPanel(HWND list, bool buildNodeInfo, bool buildResources)
{
    RecordView* view = ViewOf(list);
    if (!view)
        return;
    // The focused selected row is taken first, else the first selected one; with nothing selected
    // the function returns.
    int r = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED | LVNI_SELECTED));
    if (r < 0)
        r = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (r < 0 || r >= view->Count())
        return;
    const RecordRow row = view->Row(r);
    // ACHR rows are read from the CELL group.
    const std::string type = row.type == "ACHR" ? "CELL" : row.type;
    // Cache indexes and record numbers both start at 1.
    if (row.cache < 1 || std::size_t(row.cache) > gPluginCaches.size() || row.num < 1)
        return;
    const PluginCache& cache = gPluginCaches[std::size_t(row.cache - 1)];
    PluginRecord record;
    if (row.num > cache.GroupRecordCountByName(type) || !cache.GetGroupRecord(type, row.num, record))
        return;
    if (buildResources) {
        EnsureResourceColumns();
        // A resource tree that holds items is cleared and hidden so only the list shows.
        if (gResourceTree && TreeView_GetCount(gResourceTree) > 0) {
            ClearResourceTree();
            ShowWindow(gForm.ResourceSeparator, SW_HIDE);
            ShowWindow(gResourceTree, SW_HIDE);
            LayoutResourcesPage();
        }
        bool clearFirst = true;
        // For an NPC_ the list is cleared here, so the FaceGen rows come first and
        // ListRecordResources appends after them.
        if (row.type == "NPC_") {
            ListViewClear(gForm.ResourceList);
            AddFaceGenRows(record, row.cache, row);
            clearFirst = false;
        }
        ListRecordResources(record, clearFirst, row.cache, row.formId);
        RECT client{};
        GetClientRect(gForm.ResourceList, &client);
        int rest = client.right;
        for (int c : {0, 1, 2, 4})
            rest -= ListViewGetColumnWidth(gForm.ResourceList, c);
        // The Path column takes the width the other four columns leave, never below 0.
        ListViewSetColumnWidth(gForm.ResourceList, 3, std::max(rest, 0));
    }
    if (buildNodeInfo)
        BuildNodeInfoTree(record);  // last: it lets other messages run
}
