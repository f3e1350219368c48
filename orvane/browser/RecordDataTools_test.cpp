// The record menu's data-segment export and batch-edit window on the real main window,
// after a scan of generated (and, when present, real) plug-ins.
#include "orvane/browser/RecordDataTools.h"
#include "orvane/shell/OrvaneFixture_test.h"

#include "orvane/browser/BrowserSeams.h"
#include "orvane/browser/RecordLists.h"

#include "core/files/FileIo.h"
#include "core/testing/TestSupport.h"
#include "core/text/CodePage.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/testing/PluginWriter.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/StartRoutine.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace orvane_fixture;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The two data segments the scans store: A.esp holds kArmourData as is, and B.esp holds
// kPackedData compressed, so exports can be compared with these bytes.
const Bytes kArmourData = plugin_writer::ItemData("Helmet", "Steel Helmet", 25);
const Bytes kPackedData = plugin_writer::ItemData("Cuirass", "Glass Cuirass", 900);

// The file's last-write time as the system keeps it (to the 100 ns).
FILETIME WriteTime(const fs::path& p)
{
    FILETIME t{};
    // Only the last-write time is asked for; the creation and access times are left null.
    HANDLE h = CreateFileW(p.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    GetFileTime(h, nullptr, nullptr, &t);
    CloseHandle(h);
    return t;
}

void SetWriteTime(const fs::path& p, FILETIME t)
{
    // Needs only FILE_WRITE_ATTRIBUTES and sets only the last-write time, so a rewritten plug-in
    // can be given back the time stamp it had at the scan.
    HANDLE h = CreateFileW(p.wstring().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    SetFileTime(h, nullptr, nullptr, &t);
    CloseHandle(h);
}

// What the tools asked the user and what the dialog offered.
struct Answers {
    // One entry per message box, in UTF-8, so a test compares the whole sequence of boxes at once.
    std::vector<std::string> boxes;  // "caption: text"
    std::string folder;
    std::string proposed;
    // Counts calls of the save dialog, which tells whether an export got as far as asking for a
    // path.
    int dialogs = 0;
};

// Each test starts on a scan window with code page 1252. The seams Start replaces are restored
// from copies taken when the fixture was built.
class RecordTools : public ::testing::Test {
protected:
    void SetUp() override { Start(1252); }
    void TearDown() override
    {
        // The window goes first, before the globals it used are put back.
        w_.reset();
        gRecordDataSaveDialog = keptDialog_;
        gRecordToolMessage = keptMessage_;
        gBatchEditShownHook = nullptr;
        // ScanGenerated and the real-plugin test narrow the type filter, so it goes back to the
        // default for later tests.
        gTypeFilter = gDefaultRecordTypes;
    }
    void Start(std::uint32_t codePage)
    {
        // BatchEdit calls Start again with its own code page, so the window SetUp made is dropped
        // before a new one is made.
        w_.reset();
        w_.emplace(false, codePage);
        InstallBrowserSeams();
        gRecordToolMessage = [this](const WideText& text, UINT, const WideText& caption) {
            answers_.boxes.push_back(WideToUtf8(caption) + ": " + WideToUtf8(text));
            // Returning 0 means the pressed button's id minus 1, that is IDOK.
            return 0;
        };
        gRecordDataSaveDialog = [this](const WideText& folder, const WideText& proposed, WideText& chosen) {
            ++answers_.dialogs;
            answers_.folder = WideToUtf8(folder);
            answers_.proposed = WideToUtf8(proposed);
            // An empty target_ acts as a cancelled dialog; otherwise the dialog confirms target_.
            if (WideLength(target_) == 0)
                return false;
            chosen = target_;
            return true;
        };
    }
    // A.esp holds a plain ARMO 0001A2B3, B.esp a compressed one; B is read last.
    void ScanGenerated()
    {
        using namespace plugin_writer;
        const Layout l{true};
        w_->Put("A.esp", Plugin(l, {}, {TopGroup(l, "ARMO", Record(l, "ARMO", 0x0001A2B3, kArmourData))}));
        // B's record is written compressed; its raw export is therefore expected to equal
        // Compress(kPackedData).
        w_->Put("B.esp", Plugin(l, {}, {TopGroup(l, "ARMO", Record(l, "ARMO", 0x00000801, kPackedData, 0, true))}));
        w_->List({{"B.esp", "01"}, {"A.esp", "00"}});
        gTypeFilter = "ARMO";
        w_->Scan();
        // Checks that the ARMO filter kept exactly the two generated records.
        ASSERT_EQ(gAllRecordsView.Count(), 2);
    }
    // Makes the row whose FormID cell ends in the given digits the current row.
    void Select(std::string_view formIdEnd)
    {
        // Matches the end of the FormID cell, so "01A2B3" finds "0001A2B3". The selection mark is
        // what later code reads as the current row; a mark of -1 later stands for no current row.
        for (int i = 0; i < gAllRecordsView.Count(); ++i) {
            std::string id = Narrow(gAllRecordsView.Cell(i, gRecordListColumns[1]));
            if (id.size() >= formIdEnd.size() && id.substr(id.size() - formIdEnd.size()) == formIdEnd) {
                // The selection must land in the shown ALL list, or the export would act on
                // another list.
                ASSERT_TRUE(IsWindowVisible(gForm.RecordList));
                SendMessageW(gForm.RecordList, LVM_SETSELECTIONMARK, 0, i);
                return;
            }
        }
        FAIL() << "no row " << formIdEnd;
    }
    void Menu(int itemId)
    {
        // Sends the item id as a menu would, then pumps so the command's work is done before the
        // test checks.
        SendMessageW(gMainWindowHandle, WM_COMMAND, WPARAM(itemId), 0);
        Pump();
    }
    void ExportRaw() { Menu(kMenuExportDataOriginal); }
    void ExportInflated() { Menu(kMenuExportDataUnpacked); }
    fs::path Target(const std::string& name)
    {
        // Each output goes under "out" in the test folder and becomes the path the fake dialog
        // confirms.
        fs::path p = w_->Dir().Path() / "out" / name;
        fs::create_directories(p.parent_path());
        target_ = FromFsPath(p);
        return p;
    }
    fs::path Data(const std::string& name) const { return w_->Dir().Path() / "Game" / "Data" / name; }

    std::optional<ScanWindow> w_;
    Answers answers_;
    WideText target_;
    // Copied when the fixture is built, before Start installs the fakes, so TearDown can restore
    // the originals.
    decltype(gRecordDataSaveDialog) keptDialog_ = gRecordDataSaveDialog;
    decltype(gRecordToolMessage) keptMessage_ = gRecordToolMessage;
};

TEST_F(RecordTools, ExportsTheRecordsOwnDataRawAndInflated)
{
    ScanGenerated();
    struct Case {
        const char* row;
        bool inflated;
        Bytes expected;  // empty: the box, no file
    };
    // A raw export of a compressed record is expected to give the stored form: the inflated size
    // as a u32, then the zlib stream.
    const Bytes packed = plugin_writer::Compress(kPackedData);
    const Case cases[] = {
        {"01A2B3", false, kArmourData},  // A's bytes, though the reader last read B
        {"000801", false, packed},       // the stored size and zlib stream
        {"000801", true, kPackedData},
        {"01A2B3", true, {}},            // not compressed
    };
    // n numbers each case for the trace and for a distinct output name.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        answers_.boxes.clear();
        Select(c.row);
        const fs::path out = Target("case" + std::to_string(n++) + ".data");
        c.inflated ? ExportInflated() : ExportRaw();
        // An empty expectation means inflation is refused: one box and no file.
        if (c.expected.empty()) {
            EXPECT_FALSE(fs::exists(out));
            EXPECT_EQ(answers_.boxes, std::vector<std::string>{"错误: 无法有效解压"});
        } else {
            EXPECT_EQ(testing_support::ReadAll(out), c.expected);
            EXPECT_TRUE(answers_.boxes.empty());
        }
    }
    Select("01A2B3");
    ExportRaw();
    // The proposed name is the plug-in, type and eight-digit FormID joined by underscores, offered
    // in the program's run folder with a trailing backslash.
    EXPECT_EQ(answers_.proposed, "A.esp_ARMO_0001A2B3");
    EXPECT_EQ(answers_.folder, WideToUtf8(ProgramRunFolder()) + "\\");
}

TEST_F(RecordTools, ExportRefusesBadStreamsChangedFilesShortNamesAndUnwritableTargets)
{
    ScanGenerated();
    const fs::path b = Data("B.esp");
    const Bytes original = testing_support::ReadAll(b);
    const FILETIME stamp = WriteTime(b);
    // B's only record is the file's last one, so its stored data starts at the file size less the
    // compressed length; the first four bytes there are the stated size.
    const std::size_t dataAt = original.size() - plugin_writer::Compress(kPackedData).size();
    // The same size and time as at the scan, other bytes: what the export believes of the file.
    auto patch = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        Bytes changed = original;
        std::copy(bytes.begin(), bytes.end(), changed.begin() + std::ptrdiff_t(at));
        w_->Put("B.esp", changed);
        SetWriteTime(b, stamp);
    };
    struct Case {
        const char* name;
        std::size_t at;
        std::initializer_list<std::uint8_t> bytes;
    } const cases[] = {
        {"a stated 65 MiB", dataAt, {0x00, 0x00, 0x10, 0x04}},
        {"a stated 0", dataAt, {0, 0, 0, 0}},
        {"a corrupt stream", dataAt + 6, {0xFF, 0xFF, 0xFF}},
        {"a stated size the stream does not give", dataAt, {0x01}},
    };
    Select("000801");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers_.boxes.clear();
        patch(c.at, c.bytes);
        const fs::path out = Target(std::string("bad.data"));
        ExportInflated();
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(answers_.boxes, std::vector<std::string>{"错误: 无法有效解压"});
    }
    // B goes back to its exact bytes and time before the other checks.
    w_->Put("B.esp", original);
    SetWriteTime(b, stamp);

    // A touched after the scan: a message naming it, nothing written.
    Select("01A2B3");
    answers_.boxes.clear();
    FILETIME later = WriteTime(Data("A.esp"));
    // Adding 1 to the high word moves the time on by 2^32 × 100 ns, about 429 seconds, while the
    // size stays the same.
    later.dwHighDateTime += 1;
    SetWriteTime(Data("A.esp"), later);
    fs::path out = Target("touched.data");
    ExportRaw();
    EXPECT_FALSE(fs::exists(out));
    ASSERT_EQ(answers_.boxes.size(), 1u);
    EXPECT_NE(answers_.boxes[0].find("scan it again"), std::string::npos) << answers_.boxes[0];
    EXPECT_NE(answers_.boxes[0].find("A.esp"), std::string::npos) << answers_.boxes[0];

    // A name of one character: nothing at all.
    Select("000801");
    answers_.boxes.clear();
    // A one-character path: the export shows no box and writes no file.
    target_ = W(u"x");
    ExportRaw();
    EXPECT_TRUE(answers_.boxes.empty());
    EXPECT_FALSE(fs::exists(w_->Dir().Path() / "x"));

    // A read-only target: a message naming it, the file as it was.
    out = Target("readonly.data");
    // An existing file with "keep" in it, made read-only: the export must report it by name and
    // leave it unchanged.
    w_->Dir().Write("out/readonly.data", "keep");
    SetFileAttributesW(out.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
    ExportRaw();
    ASSERT_EQ(answers_.boxes.size(), 1u);
    EXPECT_NE(answers_.boxes[0].find("readonly.data"), std::string::npos) << answers_.boxes[0];
    EXPECT_EQ(testing_support::ReadAll(out), testing_support::Bytes("keep"));
    SetFileAttributesW(out.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);

    // No current row, or a cancelled dialog: nothing.
    answers_.boxes.clear();
    answers_.dialogs = 0;
    // A mark of -1 leaves no current row, so the export stops before the dialog.
    SendMessageW(gForm.RecordList, LVM_SETSELECTIONMARK, 0, -1);
    ExportRaw();
    EXPECT_EQ(answers_.dialogs, 0);
    Select("000801");
    // An empty target makes the fake dialog cancel: one dialog shown, and nothing after it.
    target_ = WideText();
    ExportRaw();
    EXPECT_EQ(answers_.dialogs, 1);
    EXPECT_TRUE(answers_.boxes.empty());
}

// Inflates a stored record (u32 size, zlib stream) on the test's side.
Bytes Inflate(const Bytes& stored)
{
    // Fewer than four bytes cannot hold the stated size.
    if (stored.size() < 4)
        return {};
    // A little-endian u32. The top byte is widened before the shift by 24, so a value of 0x80 or
    // more does not overflow a signed int.
    uLongf size = uLongf(stored[0] | stored[1] << 8 | stored[2] << 16 | std::uint32_t(stored[3]) << 24);
    Bytes out(size);
    // uncompress sets size to the bytes it produced, and the buffer is cut to that; any failure
    // returns empty.
    if (uncompress(out.data(), &size, stored.data() + 4, uLong(stored.size() - 4)) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// Whether the bytes are the whole data of a record of the file: found where a record header
// of headerSize bytes before them states their length.
bool IsRecordDataOf(const Bytes& data, const Bytes& file, std::size_t headerSize)
{
    // Tries every place the data occurs, since the same bytes may also appear elsewhere in the
    // file.
    for (auto at = file.begin(); (at = std::search(at, file.end(), data.begin(), data.end())) != file.end(); ++at) {
        const std::size_t p = std::size_t(at - file.begin());
        if (p >= headerSize) {
            // The size field sits 4 bytes into the header. Example: data at offset 100 with a
            // 24-byte header reads the size from offsets 80 to 83.
            const std::uint8_t* size = file.data() + p - headerSize + 4;
            if ((size[0] | size[1] << 8 | size[2] << 16 | std::uint32_t(size[3]) << 24) == data.size())
                return true;
        }
    }
    return false;
}

TEST_F(RecordTools, ExportsRealPluginRecords)
{
    struct Real {
        const char* path;
        const char* types;
        std::size_t headerSize;
        int rows;
        int compressed;
    } const reals[] = {
        {"testing-plugins/Oblivion/Data/Blank.esm", "BOOK", 20, 9, 0},
        {"testing-plugins/Skyrim/Data/Blank.esm", "BPTD|CELL", 24, 10, 1},  // the cell is compressed
    };
    for (const Real& real : reals) {
        SCOPED_TRACE(real.path);
        ORV_REQUIRE_REALDATA(real.path);
        const Bytes file = testing_support::ReadAll(testing_support::RealDataDir() / real.path);
        w_->Put("Real.esm", file);
        w_->List({{"Real.esm", "01"}});
        gTypeFilter = real.types;
        w_->Scan();
        ASSERT_EQ(gAllRecordsView.Count(), real.rows) << LogText();
        int compressed = 0;
        for (int i = 0; i < gAllRecordsView.Count(); ++i) {
            // Each row is made current by index, with no FormID lookup.
            SendMessageW(gForm.RecordList, LVM_SETSELECTIONMARK, 0, i);
            const fs::path raw = Target("raw" + std::to_string(i) + ".data");
            ExportRaw();
            const Bytes stored = testing_support::ReadAll(raw);
            EXPECT_TRUE(IsRecordDataOf(stored, file, real.headerSize)) << i;
            const fs::path inflated = Target("inflated" + std::to_string(i) + ".data");
            answers_.boxes.clear();
            ExportInflated();
            // Whether an inflated file appears shows whether the row is compressed. Its content
            // must equal the test's own inflation of the raw export.
            if (fs::exists(inflated)) {
                ++compressed;
                const Bytes unpacked = Inflate(stored);
                EXPECT_FALSE(unpacked.empty());
                EXPECT_EQ(testing_support::ReadAll(inflated), unpacked);
            } else {
                EXPECT_EQ(answers_.boxes, std::vector<std::string>{"错误: 无法有效解压"});
            }
        }
        // The number of compressed rows must match the count in the table.
        EXPECT_EQ(compressed, real.compressed);
    }
}

// ---- batch edit ----

struct BatchWindowSeen {
    // What the hook saw while the window was open; it is read after the menu command returns, once
    // the modal loop has ended.
    std::string caption, label1, label2, modify, cancel;
    bool mainEnabled = true;
    bool openAfterModify = false;
    int boxesAfterModify = 0;
};

std::string Text(HWND window, int id)
{
    return WindowText(GetDlgItem(window, id));
}

// Runs each test under code pages 1252 and 936.
class BatchEdit : public RecordTools, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(BatchEdit, TextsInEveryCodePageAndModifyWritesNoPlugin)
{
    Start(GetParam());
    ScanGenerated();
    const Bytes a = testing_support::ReadAll(Data("A.esp")), b = testing_support::ReadAll(Data("B.esp"));
    BatchWindowSeen seen;
    // Runs inside the window's modal loop. It records the texts and checks a 205×202 window
    // centred on the main window. Example: a main window at left 100 and width 800 gives a left of
    // 100+400-102 = 398.
    gBatchEditShownHook = [&](HWND window) {
        seen.caption = WindowText(window);
        seen.label1 = Text(window, kBatchEditLabel1);
        seen.label2 = Text(window, kBatchEditLabel2);
        seen.modify = Text(window, kBatchEditModifyButton);
        seen.cancel = Text(window, kBatchEditCancelButton);
        seen.mainEnabled = IsWindowEnabled(gMainWindowHandle) != 0;
        const WindowBounds main = GetNativeWindowBounds(gMainWindowHandle);
        const WindowBounds own = GetNativeWindowBounds(window);
        EXPECT_EQ(own.width, 205);
        EXPECT_EQ(own.height, 202);
        EXPECT_EQ(own.left, main.left + main.width / 2 - 205 / 2);
        EXPECT_EQ(own.top, main.top + main.height / 2 - 202 / 2);
        // Enters 2.5 and presses the modify button; the window must be gone with exactly one box
        // shown.
        SetWindowTextW(GetDlgItem(window, kBatchEditValueBox), L"2.5");
        SendMessageW(GetDlgItem(window, kBatchEditModifyButton), BM_CLICK, 0, 0);
        seen.openAfterModify = IsWindow(window) != 0;
        seen.boxesAfterModify = int(answers_.boxes.size());
    };
    Menu(kMenuBatchEditWeight);
    EXPECT_EQ(gBatchEditMode, 1);
    EXPECT_EQ(seen.caption, "批量修改");
    EXPECT_EQ(seen.label1, "重量：");
    // It says what "修改" does: nothing is written or backed up.
    const std::string explains = GetParam() == 936 ? "不会修改或备份任何 ESP/ESM 文件" : "no ESP/ESM file is changed or backed up";
    EXPECT_NE(seen.label2.find(explains), std::string::npos) << seen.label2;
    EXPECT_EQ(seen.modify, "修改");
    EXPECT_EQ(seen.cancel, "取消");
    EXPECT_FALSE(seen.mainEnabled);
    EXPECT_FALSE(seen.openAfterModify);  // closes after "修改"
    ASSERT_EQ(seen.boxesAfterModify, 1);
    const std::string said = GetParam() == 936 ? "Orvane 不进行批量修改" : "Orvane does not batch edit plug-ins";
    EXPECT_NE(answers_.boxes[0].find(said), std::string::npos) << answers_.boxes[0];
    EXPECT_EQ(gBatchEditWindow, nullptr);
    EXPECT_TRUE(IsWindowEnabled(gMainWindowHandle));
    // Both plug-ins must still be byte for byte as they were before the modify.
    EXPECT_EQ(testing_support::ReadAll(Data("A.esp")), a);
    EXPECT_EQ(testing_support::ReadAll(Data("B.esp")), b);

    // Defence; "取消" alone hands nothing on.
    answers_.boxes.clear();
    // The second run only presses cancel, so no box may appear.
    gBatchEditShownHook = [&](HWND window) {
        seen.label1 = Text(window, kBatchEditLabel1);
        SendMessageW(GetDlgItem(window, kBatchEditCancelButton), BM_CLICK, 0, 0);
    };
    Menu(kMenuBatchEditDefense);
    EXPECT_EQ(gBatchEditMode, 2);
    EXPECT_EQ(seen.label1, "防御：");
    EXPECT_TRUE(answers_.boxes.empty());
}

// The real message box after "修改": owned by the batch-edit window, so the main window stays
// disabled under both, and the window is gone once the box is answered.
TEST_P(BatchEdit, ItsMessageKeepsItInFrontAndItClosesAfterModify)
{
    Start(GetParam());
    // The real message box is put back so a real dialog opens and its owner can be checked.
    gRecordToolMessage = keptMessage_;
    HWND batch = nullptr;
    HWND boxOwner = nullptr;
    bool mainEnabledUnderBox = true;
    bool stillOpen = true;
    gBatchEditShownHook = [&](HWND window) {
        batch = window;
        HWND value = GetDlgItem(window, kBatchEditValueBox);
        SetFocus(value);
        // Types the value key by key with WM_CHAR, as a user would.
        for (wchar_t c : std::wstring(L"12.5"))
            SendMessageW(value, WM_CHAR, WPARAM(c), 0);
        WhenModal([&] {
            // "#32770" is the dialog class of a message box. Its owner, and whether the main
            // window is enabled, are read before the box is answered with IDOK.
            HWND box = ThreadWindow(L"#32770");
            boxOwner = box ? GetWindow(box, GW_OWNER) : nullptr;
            mainEnabledUnderBox = IsWindowEnabled(gMainWindowHandle) != 0;
            AnswerMessageBox(IDOK);
        });
        SendMessageW(GetDlgItem(window, kBatchEditModifyButton), BM_CLICK, 0, 0);
        stillOpen = IsWindow(window) != 0;
        // Closes the window if it is still open, so the menu command returns and the checks run.
        if (stillOpen)
            SendMessageW(window, WM_CLOSE, 0, 0);
    };
    Menu(kMenuBatchEditWeight);
    EXPECT_EQ(boxOwner, batch);
    EXPECT_FALSE(mainEnabledUnderBox);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(gBatchEditWindow, nullptr);
    EXPECT_TRUE(IsWindowEnabled(gMainWindowHandle));
    // The menu item opens it again.
    bool reopened = false;
    // A second run only has to reach the hook to show the window opened again.
    gBatchEditShownHook = [&](HWND window) {
        reopened = true;
        SendMessageW(window, WM_CLOSE, 0, 0);
    };
    Menu(kMenuBatchEditWeight);
    EXPECT_TRUE(reopened);
}

INSTANTIATE_TEST_SUITE_P(CodePages, BatchEdit, ::testing::Values(1252u, 936u),
                         [](const auto& info) { return "Cp" + std::to_string(info.param); });

TEST_F(RecordTools, BatchEditLabelsComeFromTheLanguageFile)
{
    // UTF-16 with the little-endian byte order mark FF FE, each code unit stored low byte first.
    auto utf16 = [](std::u16string_view text) {
        Bytes b{0xFF, 0xFE};
        for (char16_t c : text) {
            b.push_back(std::uint8_t(c));
            b.push_back(std::uint8_t(c >> 8));
        }
        return b;
    };
    // 12000 characters for the explanation key; the window is expected to show 10239 of them.
    const std::string longText(12000, 'x');
    struct Case {
        const char* name;
        Bytes file;  // empty: no file
        std::string weight, defence;
        // The expected length of label 2 in UTF-16 units; 0 skips the check.
        std::size_t explanation;  // characters of label 2
    } const cases[] = {
        {"none", {}, "重量：", "防御：", 0},
        {"ANSI", testing_support::Bytes("[Window]\r\nWin2_1=Weight\r\n"), "Weight", "防御：", 0},
        {"UTF-16", utf16(u"[Window]\r\nWin2_1=Gewicht\r\nWin2_2=防御力\r\nWin2_3=说明\r\n"), "Gewicht", "防御力", 2},
        {"long", testing_support::Bytes("[Window]\r\nWin2_3=" + longText + "\r\n"), "重量：", "防御：", 10239},
    };
    const fs::path file = w_->Dir().Path() / "Orvane" / "ORV_Languages.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed each round so a case without one does not see the previous case's
        // file.
        fs::remove(file);
        if (!c.file.empty())
            w_->Dir().Write("Orvane/ORV_Languages.ini", c.file);
        std::string label1, label2;
        gBatchEditShownHook = [&](HWND window) {
            label1 = Text(window, kBatchEditLabel1);
            label2 = WideToUtf8(GetControlTextWide(GetDlgItem(window, kBatchEditLabel2)));
            SendMessageW(window, WM_CLOSE, 0, 0);
        };
        // Called directly, without the menu. The hook closes each window at once, after reading
        // its labels.
        OnBatchEditWeight();
        EXPECT_EQ(label1, c.weight);
        if (c.explanation) {
            // The length is measured in UTF-16 units, the same count given in the table.
            EXPECT_EQ(WideLength(Utf8ToWide(label2, false)), std::int32_t(c.explanation));
        }
        OnBatchEditDefence();
        EXPECT_EQ(label1, c.defence);
    }
}

} // namespace
