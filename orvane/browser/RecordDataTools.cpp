/*
 * Menu tools over the record list: exporting the selected record's data bytes to a file, raw or
 * inflated, and a batch-edit window for weight or defence. An export takes the visible list's
 * current row, resolves it to a plug-in cache and a group record, rereads the bytes from the
 * plug-in at the scanned offset and writes them in one atomic write; a failure shows a message and
 * writes nothing. The batch-edit window runs its own modal message loop, gBatchEditWindow marks it
 * open, and gBatchEditMode carries the chosen mode to the label and to the Modify handler. Message
 * boxes and the save dialog go through replaceable std::function globals.
 */
#include "orvane/browser/RecordDataTools.h"

#include "orvane/browser/BatchEditValue.h"
#include "orvane/browser/PluginScan.h"
#include "orvane/browser/RecordLists.h"

#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "core/files/SystemServices.h"
#include "core/text/CodePage.h"
#include "core/ui/FileDialog.h"
#include "core/ui/ModalWindow.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/UiResources.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/archive/ArchiveSource.h"
#include "gamedata/archive/PackedBlock.h"
#include "gamedata/plugin/PluginCache.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/StartRoutine.h"

#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

// Returns false when the dialog is cancelled, leaving chosen untouched; as a mutable std::function
// it can be swapped for another chooser.
std::function<bool(const WideText&, const WideText&, WideText&)> gRecordDataSaveDialog =
    [](const WideText& folder, const WideText& proposedName, WideText& chosen) {
        FileDialog& dialog = gFileDialogs[1];
        dialog.Setup(W(u"Save Data segment"), W(u"DATA|*.data"), 1, folder, proposedName, W(u"data"), 0);
        if (!dialog.ShowSave(gMainWindowHandle))
            return false;
        chosen = dialog.FileName();
        return true;
    };

// Set by BatchEditWindow before the window is built, and read by OnBatchEditWindowCreated and
// OnBatchEditModify.
int gBatchEditMode = 0;
// Non-null while the batch-edit window exists: set on creation, cleared by its WM_DESTROY, and
// checked by BatchEditWindow to refuse a second window.
HWND gBatchEditWindow = nullptr;

// A box owned by the main window while the batch-edit window is open would enable the main
// window again when it closes, and the batch-edit window would fall behind it.
std::function<int(const WideText&, UINT, const WideText&)> gRecordToolMessage =
    [](const WideText& text, UINT style, const WideText& caption) {
        return MessageBoxWide(text, style, caption, gBatchEditWindow ? gBatchEditWindow : gMainWindowHandle);
    };
// Called, when set, after the window is shown and focused and before its message loop starts.
std::function<void(HWND)> gBatchEditShownHook;

namespace {

// ---- data-segment export ----

struct RowRecord {
    // Points at an element of gPluginCaches.
    const PluginCache* cache = nullptr;
    PluginRecord record;
    std::string type;
};

// The record of the visible list's current row, when its cells name a loaded record.
std::optional<RowRecord> CurrentRowRecord()
{
    HWND list = VisibleRecordList();
    RecordView* view = ViewOf(list);
    if (!view)
        return std::nullopt;
    // The selection mark is the row last selected, or -1 when there is none, which the range check
    // rejects.
    const int row = int(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0));
    if (row < 0 || row >= view->Count())
        return std::nullopt;
    const RecordRow& r = view->Row(row);
    // cache is a 1-based index into gPluginCaches and num a 1-based record number, so cache 1
    // means gPluginCaches[0]; 0 or less means the row names no loaded record.
    if (r.cache < 1 || r.cache > std::int32_t(gPluginCaches.size()) || r.num < 1)
        return std::nullopt;
    RowRecord out;
    out.cache = &gPluginCaches[std::size_t(r.cache - 1)];
    out.type = r.type;
    // Placed actors are counted in the CELL group, where the scan keeps them.
    const std::string group = r.type == "ACHR" ? "CELL" : r.type;
    // The count check comes first, so GetGroupRecord is only asked for numbers the group holds.
    if (r.num > out.cache->GroupRecordCountByName(group) || !out.cache->GetGroupRecord(group, r.num, out.record))
        return std::nullopt;
    return out;
}

WideText ProposedName(const RowRecord& r)
{
    // The plug-in's file name, the record type and the form id in hex, joined by "_"; the dialog
    // adds the extension.
    std::string name = FileNameOfPath(r.cache->GetPath()) + "_" + r.type + "_" + FormatFormIdHex(r.record.GetFormId());
    return WidePathOf(name);
}

void Tell(const WideText& text, const WideText& caption)
{
    gRecordToolMessage(text, MB_OK | MB_ICONWARNING, caption);
}

WideText ErrorCaption()
{
    // The caption is this fixed text whatever the UI language.
    return W(u"错误");
}

// The record's data bytes from its own plug-in, which must be the file the scan read.
std::optional<std::vector<std::uint8_t>> ReadRecordData(const RowRecord& r)
{
    const std::string& path = r.cache->GetPath();
    const std::int64_t offset = r.record.GetDataOffset();
    const std::int64_t size = r.record.GetDataSize();
    std::vector<std::uint8_t> bytes;
    bool read = false;
    // The stored offset is 1-based, so 0 means none and the read starts at offset - 1; a cache
    // reported as changed on disk is not read at all.
    if (!r.cache->ChangedOnDisk() && offset >= 1 && size >= 0) {
        if (auto source = OpenArchiveFile(WidePathOf(path)))
            read = source->ReadRange(std::uint64_t(offset - 1), std::uint64_t(size), bytes);
    }
    // One message covers a changed file, a failed open and a failed read, since each leaves read
    // false.
    if (!read) {
        Tell(WideConcat(ChooseUiTextWide("The plug-in is not the file that was scanned (changed, moved or cut); "
                                         "scan it again. Nothing was written.\r\n",
                                         WideToCodePage(W(u"插件已不是搜索时的文件（已修改、移动或截断），请重新搜索。"
                                                          u"没有写入任何文件。\r\n"),
                                                        936)),
                        WidePathOf(path)),
             ErrorCaption());
        return std::nullopt;
    }
    return bytes;
}

void WriteExport(const WideText& target, std::span<const std::uint8_t> bytes)
{
    // A read-only file stays as it is (the replacing rename would not always refuse it).
    const DWORD attributes = GetFileAttributesW(target.WStr().c_str());
    // INVALID_FILE_ATTRIBUTES means no such file yet, which counts as not read-only.
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (!readOnly && WriteFileBytesAtomic(target, bytes))
        return;
    Tell(WideConcat(ChooseUiTextWide("The file could not be written:\r\n",
                                     WideToCodePage(W(u"无法写入文件：\r\n"), 936)),
                    target),
         ErrorCaption());
}

void SaveRecordData(bool inflate)
{
    if (ScanActive())  // the scan's worker owns the caches until its end
        return;
    std::optional<RowRecord> r = CurrentRowRecord();
    if (!r)
        return;
    WideText chosen;
    // The dialog starts in the program's folder with a trailing backslash; a name shorter than two
    // characters counts as no choice.
    if (!gRecordDataSaveDialog(WideConcat(ProgramRunFolder(), W(u"\\")), ProposedName(*r), chosen) ||
        WideLength(chosen) < 2)
        return;
    // Read after the name is chosen, so a file changed while the dialog was open is still caught.
    std::optional<std::vector<std::uint8_t>> bytes = ReadRecordData(*r);
    if (!bytes)
        return;
    if (!inflate) {
        WriteExport(chosen, *bytes);
        return;
    }
    // Only an exact inflate to the stated size within the unpacking bound is written.
    std::uint32_t unpacked = 0;
    // The first four bytes are the unpacked size, little-endian: 00 10 00 00 gives 4096. Fewer
    // than four bytes leave it 0, which fails below.
    if (bytes->size() >= 4)
        unpacked = std::uint32_t((*bytes)[0]) | std::uint32_t((*bytes)[1]) << 8 | std::uint32_t((*bytes)[2]) << 16 |
                   std::uint32_t((*bytes)[3]) << 24;
    InflateResult result;
    // Preset so that a record not flagged compressed, or a size of 0 or above
    // kMaxUnpackedEntrySize, counts as a failed inflate without calling InflateExact.
    result.status = InflateStatus::BadSize;
    if (r->record.CompressedFlag() && unpacked > 0 && unpacked <= kMaxUnpackedEntrySize)
        result = InflateExact(std::span<const std::uint8_t>(*bytes).subspan(4), unpacked);
    if (!result.Ok()) {
        gRecordToolMessage(W(u"无法有效解压"), MB_OK, ErrorCaption());
        return;
    }
    WriteExport(chosen, result.bytes);
}

// ---- batch-edit window ----

constexpr int kBatchWindowWidth = 205;
constexpr int kBatchWindowHeight = 202;

WideText LanguageText(const wchar_t* key, std::u16string_view fallback)
{
    // A value is used up to 10,239 characters.
    std::vector<wchar_t> buffer(10240);
    const std::wstring def(fallback.begin(), fallback.end());
    DWORD n = GetPrivateProfileStringW(L"Window", key, def.c_str(), buffer.data(), DWORD(buffer.size()),
                                       gLanguageFilePath.WStr().c_str());
    // n counts the characters copied without the terminator, so the value ends there; a missing
    // key gives the fallback.
    return WideText::FromWide(std::wstring_view(buffer.data(), n));
}

HWND MakeLabel(HWND parent, int id, int x, int y, int width, int height)
{
    // The id goes in the menu slot, as child windows take it, so GetDlgItem finds the label later
    // by id.
    HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, x, y, width, height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(gDefaultControlFont), TRUE);
    return label;
}

LRESULT CALLBACK BatchEditWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        // Only clicks on the two buttons are handled here; every other command goes on to
        // DefWindowProcW.
        if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == kBatchEditModifyButton) {
            OnBatchEditModify(window);
            return 0;
        }
        if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == kBatchEditCancelButton) {
            OnBatchEditCancel(window);
            return 0;
        }
        break;
    // Destroying the window ends BatchEditWindow's loop through IsWindow.
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY:
        // Clearing the global lets the next menu command open a new window.
        if (gBatchEditWindow == window)
            gBatchEditWindow = nullptr;
        return 0;
    default: break;
    }
    return DefWindowProcW(window, msg, wp, lp);
}

} // namespace

void SaveRecordDataRaw()
{
    SaveRecordData(false);
}

void SaveRecordDataInflated()
{
    SaveRecordData(true);
}

void OnBatchEditWeight()
{
    BatchEditWindow(kBatchEditWeight);
}

void OnBatchEditDefence()
{
    BatchEditWindow(kBatchEditDefence);
}

void BatchEditWindow(int mode)
{
    // One batch-edit window at a time: a request while one is open does nothing.
    if (gBatchEditWindow)
        return;
    gBatchEditMode = mode;
    HWND owner = gMainWindowHandle;
    // Built hidden, so the labels, texts and centring are in place before it first shows.
    UniqueWindow made = CreateTopLevelWindow({
        .className = W(u"ORV2"),
        .text = W(u"批量修改"),
        .style = DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS),
        .width = kBatchWindowWidth,
        .height = kBatchWindowHeight,
        .parent = owner,
        .hidden = true,
        .windowProc = BatchEditWindowProc,
    });
    if (!made)
        return;
    // Ownership moves from UniqueWindow to the global; from here the window lives until it is
    // destroyed.
    HWND window = gBatchEditWindow = made.Release();
    MakeLabel(window, kBatchEditLabel1, 8, 8, 40, 20);
    CreateEditBox(window, kBatchEditValueBox, {.x = 48, .y = 8, .width = 144, .height = 20});
    MakeLabel(window, kBatchEditLabel2, 8, 40, 184, 96);
    CreateButton(window, kBatchEditModifyButton, {.x = 16, .y = 136, .width = 80, .height = 24});
    CreateButton(window, kBatchEditCancelButton, {.x = 104, .y = 136, .width = 80, .height = 24});
    // Must run after the controls exist, since it sets their texts by id.
    OnBatchEditWindowCreated(window);

    // Modal: the main window waits, disabled, until this one closes.
    MakeModalOver(window, owner);
    ShowWindow(window, SW_SHOW);
    SetFocus(GetDlgItem(window, kBatchEditValueBox));
    if (gBatchEditShownHook)
        gBatchEditShownHook(window);
    MSG msg{};
    // Runs until Modify, Cancel or closing destroys the window; the main window stays disabled
    // meanwhile.
    while (IsWindow(window)) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // GetMessageW returns 0 on WM_QUIT, which this loop took; posting it again hands the
            // exit code on. On -1, an error, the window is destroyed and the loop left without
            // posting.
            if (got == 0)
                PostQuitMessage(int(msg.wParam));  // the program's own loop ends after us
            if (IsWindow(window))
                DestroyWindow(window);
            break;
        }
        // IsDialogMessageW handles keyboard navigation between the controls, such as Tab.
        if (!IsDialogMessageW(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void OnBatchEditWindowCreated(HWND window)
{
    SetWindowTextW(window, L"批量修改");
    // Any mode other than kBatchEditWeight gets the defence label.
    const bool weight = gBatchEditMode == kBatchEditWeight;
    SetControlTextWide(GetDlgItem(window, kBatchEditLabel1),
                       weight ? LanguageText(L"Win2_1", u"重量：") : LanguageText(L"Win2_2", u"防御："));
    // What "修改" really does: the value is read and checked, no plug-in is written.
    const std::u16string explanation(ChooseUiText16(
        u"Orvane does not rewrite plug-ins here: the value typed is only read, and no ESP/ESM file is changed or "
        u"backed up.",
        u"Orvane 在这里不会改写插件：只读取输入的数值，不会修改或备份任何 ESP/ESM 文件。",
        u"Orvane 在這裡不會改寫插件：只讀取輸入的數值，不會修改或備份任何 ESP/ESM 文件。"));
    // The language file's Win2_3 entry, when present, replaces the explanation.
    SetControlTextWide(GetDlgItem(window, kBatchEditLabel2), LanguageText(L"Win2_3", explanation));
    SetControlTextWide(GetDlgItem(window, kBatchEditModifyButton), W(u"修改"));
    SetControlTextWide(GetDlgItem(window, kBatchEditCancelButton), W(u"取消"));
    const WindowBounds main = GetNativeWindowBounds(gMainWindowHandle);
    const WindowBounds own = GetNativeWindowBounds(window);
    // Centred on the main window: main left 100 and width 800 with this width 205 give x = 100 +
    // 400 - 102 = 398; the nullopt sizes keep the window's size.
    MoveNativeWindow(window, main.left + main.width / 2 - own.width / 2, main.top + main.height / 2 - own.height / 2,
                     std::nullopt, std::nullopt);
}

void OnBatchEditModify(HWND window)
{
    const std::string text = WideToUtf8(GetControlTextWide(GetDlgItem(window, kBatchEditValueBox)));
    // The typed text becomes four bytes for the current mode.
    const std::array<std::uint8_t, 4> value = BatchEditValueBytes(gBatchEditMode, text);
    // Called before DestroyWindow, so gBatchEditWindow is still set and the message box is owned
    // by the batch-edit window.
    ApplyBatchEdit(gBatchEditMode, value, window, 1);
    DestroyWindow(window);
}

void OnBatchEditCancel(HWND window)
{
    DestroyWindow(window);
}

void ApplyBatchEdit(int /*mode*/, std::span<const std::uint8_t> /*value*/, HWND /*window*/, int /*flag*/)
{
    // Shows one information box and changes no plug-in.
    gRecordToolMessage(ChooseUiTextWide("Orvane does not batch edit plug-ins: no plug-in was changed.",
                                        WideToCodePage(W(u"Orvane 不进行批量修改：没有更改任何插件。"), 936)),
                       MB_OK | MB_ICONINFORMATION, W(u"批量修改"));
}

void SetRecordDataMenuCommands()
{
    // Binds the four menu items; both export items end in SaveRecordData, differing only in
    // inflate.
    SetMenuCommand(kMenuBatchEditWeight, OnBatchEditWeight);
    SetMenuCommand(kMenuBatchEditDefense, OnBatchEditDefence);
    SetMenuCommand(kMenuExportDataOriginal, SaveRecordDataRaw);
    SetMenuCommand(kMenuExportDataUnpacked, SaveRecordDataInflated);
}
