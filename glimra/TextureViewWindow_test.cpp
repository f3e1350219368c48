// The real viewer window in this process under wine (Direct3D needs a display): textures
// load from fixtures, mouse messages drive the view, and the back buffer is read back.
#include "TextureViewWindow.h"

#include "DdsHead_test.h"
#include "Direct3DBackend.h"
#include "RecordingBackend.h"
#include "core/files/FileIo.h"
#include "core/text/CodePage.h"
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"
#include "core/ui/MonitorPlacement.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

using testing_support::PumpMessages;
using testing_support::TempDir;

// ---- fixtures -------------------------------------------------------------------------

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// A DDS of one level: A8R8G8B8 pixels (ARGB, row by row), or BC1 blocks when bc1 is set.
std::vector<std::uint8_t> DdsFile(int width, int height, const std::vector<std::uint32_t>& argb, bool bc1 = false)
{
    std::vector<std::uint8_t> b(128);
    std::memcpy(b.data(), "DDS ", 4);
    Put32(b, 4, 124);                                     // header size
    Put32(b, 8, bc1 ? 0x81007 : 0x100F);                  // caps, height, width, pixel format, pitch or linear size
    Put32(b, 12, std::uint32_t(height));
    Put32(b, 16, std::uint32_t(width));
    Put32(b, 20, bc1 ? std::uint32_t((width + 3) / 4 * ((height + 3) / 4) * 8) : std::uint32_t(width * 4));
    Put32(b, 76, 32);                                     // pixel format size
    if (bc1) {
        Put32(b, 80, 0x4);                                // four-character code
        std::memcpy(&b[84], "DXT1", 4);
    } else {
        Put32(b, 80, 0x41);                               // RGB with alpha
        Put32(b, 88, 32);
        Put32(b, 92, 0x00FF0000);
        Put32(b, 96, 0x0000FF00);
        Put32(b, 100, 0x000000FF);
        Put32(b, 104, 0xFF000000);
    }
    Put32(b, 108, 0x1000);                                // texture
    if (bc1) {
        // Every block red: colour 0 = red (5:6:5), colour 1 = black, all indices 0.
        for (int i = 0; i < (width + 3) / 4 * ((height + 3) / 4); ++i)
            b.insert(b.end(), {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0});
        return b;
    }
    for (std::uint32_t p : argb)
        b.insert(b.end(), {std::uint8_t(p), std::uint8_t(p >> 8), std::uint8_t(p >> 16), std::uint8_t(p >> 24)});
    return b;
}

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

// 64 x 32: red, green above blue, yellow.
std::vector<std::uint8_t> QuadrantDds()
{
    std::vector<std::uint32_t> px(64 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            px[std::size_t(y * 64 + x)] = y < 16 ? (x < 32 ? kRed : kGreen) : (x < 32 ? kBlue : kYellow);
    return DdsFile(64, 32, px);
}

std::vector<std::uint8_t> PlainDds(int w, int h, std::uint32_t colour)
{
    return DdsFile(w, h, std::vector<std::uint32_t>(std::size_t(w * h), colour));
}

// A DDS of blocks named by FourCC (ATI1, ATI2 ...): one level, every block the given bytes.
std::vector<std::uint8_t> BlockDds(int width, int height, const char* fourCc, const std::vector<std::uint8_t>& block,
                                   std::uint32_t claimedWidth = 0, std::uint32_t claimedHeight = 0)
{
    std::vector<std::uint8_t> b = DdsFile(width, height, {}, true);
    b.resize(128);
    std::memcpy(&b[84], fourCc, 4);
    if (claimedWidth) {
        Put32(b, 16, claimedWidth);
        Put32(b, 12, claimedHeight);
    }
    for (int i = 0; i < (width + 3) / 4 * ((height + 3) / 4); ++i)
        b.insert(b.end(), block.begin(), block.end());
    return b;
}

// 64 x 64 in DXT1, every block red: a chain of 7 levels (2,048 bytes of blocks at the top,
// 8 at each of the last three). The header claims `claimed` levels (0: gives no count); the
// data holds the first `held` of them whole.
std::vector<std::uint8_t> Dxt1Chain(std::uint32_t claimed, int held)
{
    std::vector<std::uint8_t> b = DdsFile(64, 64, {}, true);
    b.resize(128);
    if (claimed) {
        Put32(b, 8, 0x81007 | 0x20000);                   // with the mipmap count
        Put32(b, 28, claimed);
        Put32(b, 108, 0x1000 | 0x400008);                 // a texture with mipmaps
    }
    for (int level = 0, side = 64; level < held; ++level, side = std::max(side / 2, 1))
        for (int i = 0; i < (side + 3) / 4 * ((side + 3) / 4); ++i)
            b.insert(b.end(), {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0});
    return b;
}

// A PNG of 16 bits a sample (RGBA, 8 bytes a pixel), every pixel a mid grey.
std::vector<std::uint8_t> Png16(std::uint32_t width, std::uint32_t height)
{
    const auto big32 = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
        b.insert(b.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
    };
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        big32(png, std::uint32_t(data.size()));
        std::vector<std::uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        png.insert(png.end(), typed.begin(), typed.end());
        big32(png, std::uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
    };
    std::vector<std::uint8_t> header;
    big32(header, width);
    big32(header, height);
    header.insert(header.end(), {16, 6, 0, 0, 0});  // 16 bits, RGBA, deflate, no filter choice, not interlaced
    chunk("IHDR", header);
    std::vector<std::uint8_t> rows;
    for (std::uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);  // no filter
        rows.insert(rows.end(), std::size_t(width) * 8, 0x80);
    }
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::vector<std::uint8_t> packed(packedSize);
    EXPECT_EQ(compress(packed.data(), &packedSize, rows.data(), uLong(rows.size())), Z_OK);
    packed.resize(packedSize);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

std::vector<std::uint8_t> CutTo(std::vector<std::uint8_t> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// An uncompressed DDS whose bytes run red, green, blue, alpha (R8G8B8A8).
std::vector<std::uint8_t> RgbaDds(int width, int height, const std::vector<std::uint32_t>& argb)
{
    std::vector<std::uint8_t> b = DdsFile(width, height, argb);
    Put32(b, 92, 0x000000FF);
    Put32(b, 96, 0x0000FF00);
    Put32(b, 100, 0x00FF0000);
    Put32(b, 104, 0xFF000000);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        std::uint32_t p = argb[i];
        std::uint8_t* q = &b[128 + i * 4];
        q[0] = std::uint8_t(p >> 16), q[1] = std::uint8_t(p >> 8), q[2] = std::uint8_t(p), q[3] = std::uint8_t(p >> 24);
    }
    return b;
}

bool UnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// ---- answers to the viewer's dialogs --------------------------------------------------

class ScriptedPrompts : public TextureViewerPrompts {
public:
    std::deque<std::optional<WideText>> openAnswers;
    std::optional<WideText> exportAnswer;
    int replaceAnswer = IDYES - 1;
    int menuAnswer = 0;
    std::vector<std::optional<WideText>> openPresets;
    std::vector<std::pair<WideText, WideText>> exportAsked;  // filter, proposed name
    std::vector<std::u16string> messages;
    int menus = 0;

    std::optional<WideText> ChooseFileToOpen(HWND, const std::optional<WideText>& preset) override
    {
        openPresets.push_back(preset);
        if (openAnswers.empty())
            return std::nullopt;
        auto a = openAnswers.front();
        openAnswers.pop_front();
        return a;
    }
    std::optional<WideText> ChooseExportFile(HWND, const WideText& filter, const WideText&,
                                             const WideText& proposed) override
    {
        exportAsked.emplace_back(filter, proposed);
        return exportAnswer;
    }
    int ShowMessage(HWND, const WideText& text, UINT style) override
    {
        messages.push_back(text.Str());
        return (style & MB_YESNO) ? replaceAnswer : IDOK - 1;
    }
    int TrackMenu(HWND, HMENU, POINT) override
    {
        ++menus;
        return menuAnswer;
    }
};

// ---- the window -----------------------------------------------------------------------

class GlimraWindow : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedPrompts prompts;
    HWND window = nullptr;

    void SetUp() override { SetTextureViewerPrompts(&prompts); }
    void TearDown() override
    {
        if (window && IsWindow(window))
            DestroyWindow(window);
        DestroyAllTextureViewerGlobals();
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        SetTextureViewerPrompts(nullptr);
    }

    WideText Fixture(std::string_view name, const std::vector<std::uint8_t>& bytes)
    {
        dir.Write(name, bytes);
        return dir.WPath(name);
    }

    void Start(std::vector<WideText> args)
    {
        window = OpenTextureViewer(std::move(args));
        ASSERT_NE(window, nullptr);
        PumpMessages();
        // Another program may hold the foreground; the first activation is what counts.
        if (!gTextureViewState.deviceReady)
            SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
        ASSERT_TRUE(gTextureViewState.deviceReady) << gTextureViewerDevice.FailureReason();
    }

    std::u16string Caption() const
    {
        wchar_t text[512]{};
        GetWindowTextW(window, text, 512);
        return WideText::FromWide(text).Str();
    }

    int ClientSide() const
    {
        RECT r{};
        GetClientRect(window, &r);
        return r.right;
    }

    void Mouse(UINT msg, int x, int y, WPARAM wp = 0) { SendMessageW(window, msg, wp, MAKELPARAM(x, y)); }
    void Wheel(int steps, int delta)
    {
        for (int i = 0; i < steps; ++i)
            SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(delta)), 0);
    }

    // A frame, then the back buffer.
    std::vector<std::uint32_t> Frame()
    {
        RenderTextureFrame();
        int w = 0, h = 0;
        auto pixels = gTextureViewerDevice.ReadBackBuffer(w, h);
        EXPECT_EQ(w, 2048);
        EXPECT_EQ(h, 2048);
        return pixels;
    }
};

bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift : {0, 8, 16}) {
        int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > 12)
            return false;
    }
    return true;
}

std::uint32_t At(const std::vector<std::uint32_t>& px, int x, int y)
{
    return px.empty() ? 0xDEADBEEF : px[std::size_t(y) * 2048 + std::size_t(x)];
}

constexpr std::uint32_t kBackground = 0x14000000;  // the clear colour: alpha 20, black

struct Probe {
    int x, y;
    std::uint32_t colour;
};

void ExpectProbes(const std::vector<std::uint32_t>& px, std::initializer_list<Probe> probes, const char* what)
{
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(At(px, p.x, p.y), p.colour))
            << what << ": at (" << p.x << ", " << p.y << ") " << std::hex << At(px, p.x, p.y) << " wanted "
            << p.colour;
}

TEST_F(GlimraWindow, OpensSquareAtTheTopOfTheWorkAreaWithItsDevice)
{
    Start({});
    EXPECT_EQ(Caption(), u"Glimra");
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, client.bottom);
    EXPECT_GT(client.right, 100);
    RECT r{};
    GetWindowRect(window, &r);
    RECT bounds{}, work{};
    ASSERT_TRUE(GetMonitorBounds(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), bounds, &work));
    EXPECT_EQ(r.top, work.top);
    EXPECT_LE(std::abs((r.left - work.left) - (work.right - r.right)), 1);
    EXPECT_TRUE(gTextureViewState.loopRunning);
    EXPECT_EQ(gTextureViewerDevice.Presentation().width, 2048);
    EXPECT_TRUE(gTextureViewerDevice.Presentation().windowed);
    // Nothing loaded: a frame is all background, and a left click asks for a file.
    ExpectProbes(Frame(), {{1024, 1024, kBackground}, {10, 10, kBackground}}, "empty");
    Mouse(WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 50, 50);
    ASSERT_EQ(prompts.openPresets.size(), 1u);
    EXPECT_FALSE(prompts.openPresets[0].has_value()) << "the dialog offers what it last held";
    EXPECT_FALSE(gTextureViewState.textureLoaded);

    // Nothing to export: the bare extension is proposed, and the failure is told.
    prompts.exportAnswer = dir.WPath("nothing.bmp");
    EXPECT_FALSE(ExportTexture(0));
    ASSERT_EQ(prompts.exportAsked.size(), 1u);
    EXPECT_EQ(prompts.exportAsked[0].second, W(u"bmp"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find(u"nothing.bmp"), std::u16string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "nothing.bmp"));
}

std::uint16_t X87ControlWord()
{
    std::uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

TEST_F(GlimraWindow, DoublesKeepTheirPrecisionOnTheDevicesThread)
{
    const std::uint16_t before = X87ControlWord();
    Start({});
    // The 32-bit program computes doubles on the x87 unit: its precision must stay as it was.
    EXPECT_EQ(X87ControlWord() & 0x300, before & 0x300) << std::hex << X87ControlWord();
    volatile double third = 1.0;
    third = third / 3.0;
    EXPECT_EQ(third, 1.0 / 3.0);
    volatile double colour = 4278190081.0;  // 0xFF000001: not a float
    EXPECT_EQ(std::int64_t(colour), 4278190081);
}

TEST_F(GlimraWindow, ShowsPansTurnsZoomsAndResetsTheTexture)
{
    WideText file = Fixture("quadrants.dds", QuadrantDds());
    Start({file});
    EXPECT_EQ(Caption(), u"Glimra -> " + file.Str());
    ASSERT_TRUE(gTextureViewState.textureLoaded);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(gTextureViewerSprite.Width(), 64);

    // 64 x 32 spans the width: x 0-2048, y 512-1536.
    ExpectProbes(Frame(),
                 {{512, 768, kRed}, {1536, 768, kGreen}, {512, 1280, kBlue}, {1536, 1280, kYellow},
                  {1024, 200, kBackground}, {1024, 1850, kBackground}},
                 "as loaded");

    // A left drag by a quarter of the client area moves the picture 512 units right.
    int c = ClientSide();
    Mouse(WM_LBUTTONDOWN, c / 2, c / 2, MK_LBUTTON);
    EXPECT_EQ(GetCapture(), window);
    Mouse(WM_MOUSEMOVE, c / 2 + c / 4, c / 2, MK_LBUTTON);
    auto panned = Frame();
    Mouse(WM_LBUTTONUP, c / 2 + c / 4, c / 2);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_NEAR(gTextureViewState.centreX, 1536, 6);
    ExpectProbes(panned, {{1024, 768, kRed}, {256, 768, kBackground}, {1800, 768, kGreen}}, "panned");

    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    // A right drag of 180 pixels turns it by 90 degrees, and only turns it.
    Mouse(WM_RBUTTONDOWN, 200, 50, MK_RBUTTON);
    Mouse(WM_MOUSEMOVE, 380, 50, MK_RBUTTON);
    Mouse(WM_RBUTTONUP, 380, 50);
    EXPECT_EQ(prompts.menus, 0);
    EXPECT_FLOAT_EQ(gTextureViewState.angle, 90);
    ExpectProbes(Frame(),
                 {{1280, 512, kRed}, {1280, 1536, kGreen}, {768, 512, kBlue}, {768, 1536, kYellow},
                  {200, 1024, kBackground}},
                 "turned 90");

    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    // Ten steps toward the user shrink it to nothing; five more turn it over at half size.
    Wheel(10, -WHEEL_DELTA);
    ExpectProbes(Frame(), {{512, 768, kBackground}, {1024, 1024, kBackground}}, "zoom 0");
    Wheel(5, -WHEEL_DELTA);
    ExpectProbes(Frame(), {{1024 + 256, 1024 + 128, kRed}, {1024 - 256, 1024 - 128, kYellow}, {300, 700, kBackground}},
                 "zoom -0.5");

    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    ExpectProbes(Frame(), {{512, 768, kRed}, {1536, 1280, kYellow}}, "double click");

    // The vertex buffer is made again around a Reset, so frames go on.
    ASSERT_TRUE(gTextureViewerDevice.ResetPresentation(false, 2048, 2048));
    ExpectProbes(Frame(), {{512, 768, kRed}, {1536, 768, kGreen}}, "after reset");
}

TEST_F(GlimraWindow, RightClickOpensTheMenuAndARightDragOnlyTurns)
{
    Start({Fixture("quadrants.dds", QuadrantDds())});
    struct Step {
        const char* what;
        std::vector<POINT> moves;  // between the press at (200, 200) and the release at the last
        int menus;
        float angle;
    };
    const Step steps[] = {
        {"a click", {}, 1, 0},
        {"a drag to the right", {{260, 200}, {300, 200}}, 1, 50},
        {"a drag down and back", {{200, 260}, {200, 200}}, 1, 50},
        {"a second click", {{201, 201}}, 2, 50},
    };
    for (const Step& step : steps) {
        Mouse(WM_RBUTTONDOWN, 200, 200, MK_RBUTTON);
        EXPECT_EQ(GetCapture(), window) << step.what;
        POINT last{200, 200};
        for (POINT m : step.moves) {
            Mouse(WM_MOUSEMOVE, m.x, m.y, MK_RBUTTON);
            last = m;
        }
        Mouse(WM_RBUTTONUP, last.x, last.y);
        EXPECT_EQ(GetCapture(), nullptr) << step.what;
        EXPECT_EQ(prompts.menus, step.menus) << step.what;
        EXPECT_FLOAT_EQ(gTextureViewState.angle, step.angle) << step.what;
    }
}

// The render loop run for a while with timers standing in for the user: what each timer saw.
struct LoopScript {
    HWND window = nullptr;
    RecordingBackend::Record* record = nullptr;
    std::vector<std::size_t> presentsSeen;
    // Paints of the window: other programs' windows on the display may uncover it, and an
    // uncovered window is drawn again.
    std::size_t paints = 0;
    std::vector<std::size_t> paintsSeen;
    DWORD armed = 0;  // when the timer now waiting was set
};
LoopScript gLoopScript;

// The frames a note waits for come late on a busy machine: it waits for them, 20 s at most.
bool FrameOwedSinceArmed(bool owed)
{
    return owed && GetTickCount() - gLoopScript.armed < 20000;
}

LRESULT CALLBACK CountPaints(int code, WPARAM removed, LPARAM lp)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lp);
    if (code == HC_ACTION && removed == PM_REMOVE && msg->message == WM_PAINT && msg->hwnd == gLoopScript.window)
        ++gLoopScript.paints;
    return CallNextHookEx(nullptr, code, removed, lp);
}

std::size_t Presents(const RecordingBackend::Record& r)
{
    return std::size_t(std::count(r.calls.begin(), r.calls.end(), "present"));
}

void CALLBACK LoopNote(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    // The first note waits for the texture's frame, the third for the wheel's.
    const std::vector<std::size_t>& seen = gLoopScript.presentsSeen;
    const std::size_t presents = Presents(*gLoopScript.record);
    if (FrameOwedSinceArmed(seen.empty() ? presents == 0 : seen.size() == 2 && presents == seen[1])) {
        SetTimer(nullptr, 0, 50, LoopNote);
        return;
    }
    gLoopScript.presentsSeen.push_back(presents);
    gLoopScript.paintsSeen.push_back(gLoopScript.paints);
    gLoopScript.armed = GetTickCount();
    switch (gLoopScript.presentsSeen.size()) {
    case 1:  // after a still second: a bare move over the picture changes nothing shown
        PostMessageW(gLoopScript.window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
        SetTimer(nullptr, 0, 1500, LoopNote);
        break;
    case 2:  // a wheel step toward the user zooms out
        PostMessageW(gLoopScript.window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
        SetTimer(nullptr, 0, 500, LoopNote);
        break;
    default:
        gTextureViewState.loopRunning = false;
    }
}

// Ends the loop once it showed a frame since the calls were cleared (or 20 s on).
void CALLBACK StopLoopOnceShown(HWND, UINT, UINT_PTR id, DWORD)
{
    if (FrameOwedSinceArmed(Presents(*gLoopScript.record) == 0))
        return;
    KillTimer(nullptr, id);
    gTextureViewState.loopRunning = false;
}

TEST_F(GlimraWindow, StillTextureDrawsItsFirstFrameThenWaitsForAChange)
{
    Start({Fixture("quadrants.dds", QuadrantDds())});
    ASSERT_TRUE(gTextureViewState.textureLoaded);
    RecordingBackend::Record record;
    gTextureViewerDevice.UseBackend(std::make_unique<RecordingBackend>(record));
    gLoopScript = {window, &record, {}, 0, {}, GetTickCount()};
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, CountPaints, nullptr, GetCurrentThreadId());
    SetTimer(nullptr, 0, 1000, LoopNote);
    RunRenderLoop();
    UnhookWindowsHookEx(hook);
    const auto& seen = gLoopScript.presentsSeen;
    const auto& paints = gLoopScript.paintsSeen;
    ASSERT_EQ(seen.size(), 3u);
    // One frame for the texture, none while nothing changes (but for the window being
    // uncovered), one for the wheel.
    EXPECT_GE(seen[0], 1u);
    EXPECT_LE(seen[0], 1 + paints[0]);
    EXPECT_LE(seen[1] - seen[0], paints[1] - paints[0]) << "a still picture is not drawn again";
    EXPECT_GE(seen[2] - seen[1], 1u) << "a wheel step is drawn";
    EXPECT_NEAR(gTextureViewState.zoomX, 0.9, 1e-5);

    // Each change that shows is drawn: a new texture, a resize, a turn.
    const auto drawsAfter = [&](const char* what, const std::function<void()>& change) {
        record.calls.clear();
        change();
        gTextureViewState.loopRunning = true;
        PostMessageW(window, WM_NULL, 0, 0);
        gLoopScript.armed = GetTickCount();
        SetTimer(nullptr, 0, 50, StopLoopOnceShown);
        RunRenderLoop();
        EXPECT_GE(Presents(record), 1u) << what;
    };
    record.files[u"another.dds"] = {8, 8};
    drawsAfter("another texture", [&] { EXPECT_TRUE(OpenTextureFile(W(u"another.dds"))); });
    drawsAfter("a resize", [&] {
        RECT r{};
        GetWindowRect(window, &r);
        SetWindowPos(window, nullptr, 0, 0, r.right - r.left - 20, r.bottom - r.top - 20,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
    drawsAfter("a turn", [&] {
        PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100));
        PostMessageW(window, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(160, 100));
        PostMessageW(window, WM_RBUTTONUP, 0, MAKELPARAM(160, 100));
    });
    EXPECT_EQ(prompts.menus, 0);
}

// Notes the caption of each system dialog this thread shows, and cancels it.
class DialogCaptions {
public:
    DialogCaptions() { hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId()); }
    ~DialogCaptions() { UnhookWindowsHookEx(hook_); }
    DialogCaptions(const DialogCaptions&) = delete;
    DialogCaptions& operator=(const DialogCaptions&) = delete;
    static inline std::vector<std::wstring> seen;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp)
    {
        if (code == HCBT_ACTIVATE) {
            auto dialog = reinterpret_cast<HWND>(wp);
            wchar_t text[256]{};
            GetClassNameW(dialog, text, 256);
            if (std::wstring(text) == L"#32770") {
                GetWindowTextW(dialog, text, 256);
                seen.push_back(text);
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            }
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    HHOOK hook_;
};

TEST_F(GlimraWindow, OpenAndExportDialogsSayWhatTheyAreFor)
{
    Start({});
    SetTextureViewerPrompts(nullptr);
    DialogCaptions captions;
    DialogCaptions::seen.clear();
    Mouse(WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 50, 50);
    SendMessageW(window, WM_COMMAND, kExportCommandBase + 3, 0);
    EXPECT_EQ(DialogCaptions::seen, (std::vector<std::wstring>{L"Open a texture", L"Export the texture as PNG"}));
}

TEST_F(GlimraWindow, FiveThousandPointsInOneListAreAllDrawn)
{
    Start({});
    Graphics2DDevice& d = gTextureViewerDevice;
    d.BeginScene();
    d.Clear(255, 0, 0, 0);
    for (int i = 0; i < 5000; ++i)
        d.AddVertex(float(i % 100 * 20 + 5), float(i / 100 * 20 + 5), 0xFFFF00FF);
    d.DrawPointList();
    d.EndSceneAndPresent();
    int w = 0, h = 0;
    auto px = d.ReadBackBuffer(w, h);
    ASSERT_EQ(w, 2048);
    auto lit = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Near(At(px, x + dx, y + dy), 0xFFFF00FF))
                    return true;
        return false;
    };
    EXPECT_TRUE(lit(5, 5));
    EXPECT_TRUE(lit(99 * 20 + 5, 5));
    EXPECT_TRUE(lit(50 * 20 + 5, 25 * 20 + 5));
    EXPECT_TRUE(lit(99 * 20 + 5, 49 * 20 + 5)) << "the last of the 5,000";
    EXPECT_FALSE(lit(15, 15));
}

TEST_F(GlimraWindow, AFrameThatFindsTheDeviceLostResetsIt)
{
    Start({});
    RecordingBackend::Record record;
    record.presentResult = Graphics2DPresent::kLost;
    record.cooperation = Graphics2DCooperation::kNotReset;
    gTextureViewerDevice.UseBackend(std::make_unique<RecordingBackend>(record));
    RenderTextureFrame();
    EXPECT_EQ(record.calls, (std::vector<std::string>{"begin", "clear", "present", "reset"}));
    record.calls.clear();
    record.presentResult = Graphics2DPresent::kShown;
    RenderTextureFrame();
    EXPECT_EQ(record.calls, (std::vector<std::string>{"begin", "clear", "present"}));
}

TEST_F(GlimraWindow, TheWholeTextureIsDrawnWithItsEdgesWhereTheTextureHasThem)
{
    // 16 x 16: a one-texel frame whose sides differ, white inside; each corner texel its own.
    constexpr std::uint32_t kWhite = 0xFFFFFFFF, kCyan = 0xFF00FFFF, kMagenta = 0xFFFF00FF, kGrey = 0xFF808080,
                            kBlack = 0xFF000000;
    std::vector<std::uint32_t> px(16 * 16, kWhite);
    for (int i = 0; i < 16; ++i) {
        px[std::size_t(i)] = kRed;                 // top
        px[std::size_t(15 * 16 + i)] = kBlue;      // bottom
        px[std::size_t(i * 16)] = kGreen;          // left
        px[std::size_t(i * 16 + 15)] = kYellow;    // right
    }
    px[0] = kCyan;
    px[15] = kMagenta;
    px[15 * 16] = kGrey;
    px[15 * 16 + 15] = kBlack | 0x00202020;
    Start({Fixture("edges.dds", DdsFile(16, 16, px))});
    ASSERT_TRUE(gTextureViewState.textureLoaded);
    // Each texel spans 128 units of the 2048 back buffer; probes sit inside the outer texels.
    ExpectProbes(Frame(),
                 {{30, 30, kCyan}, {2017, 30, kMagenta}, {30, 2017, kGrey}, {2017, 2017, 0xFF202020},
                  {1024, 30, kRed}, {1024, 2017, kBlue}, {30, 1024, kGreen}, {2017, 1024, kYellow},
                  {1024, 1024, kWhite}},
                 "edges");
}

TEST_F(GlimraWindow, OpenFailuresSayWhatTheFileIs)
{
    Start({});
    std::filesystem::create_directories(dir.Path() / "folder.dds");
    // 4 x 4 with the DX10 header: its first word names the DXGI format; then a 2D texture of
    // one, and a block of 16 bytes.
    const auto dx10 = [](std::uint32_t dxgi) {
        std::vector<std::uint8_t> b = BlockDds(4, 4, "DX10", std::vector<std::uint8_t>(16, 0x7E));
        std::vector<std::uint8_t> extension(20);
        Put32(extension, 0, dxgi);
        Put32(extension, 4, 3);
        Put32(extension, 12, 1);
        b.insert(b.begin() + 128, extension.begin(), extension.end());
        return b;
    };
    struct Case {
        WideText path;
        const char16_t* says;
    };
    const Case cases[] = {
        {dir.WPath("folder.dds"), u"it is a folder, not a texture"},
        {Fixture("notes.dds", testing_support::Bytes("plain text, no picture")), u"it is not a texture Glimra can show"},
        {Fixture("bc4.dds", dx10(80)), u"it is a DX10 texture in the format BC4 (DXGI 80), which cannot be shown with Direct3D 9"},
        {Fixture("bc5.dds", dx10(83)), u"it is a DX10 texture in the format BC5 (DXGI 83), which cannot be shown with Direct3D 9"},
        {Fixture("bc7.dds", dx10(98)), u"it is a DX10 texture in the format BC7 (DXGI 98), which cannot be shown with Direct3D 9"},
        {Fixture("float.dds", dx10(2)), u"it is a DX10 texture in the format DXGI 2, which cannot be shown with Direct3D 9"},
        // Colour masks D3DX reads no format from: named by their bits and masks, or their missing flags.
        {Fixture("rgb24.dds", WithLayout(PlainDds(16, 16, kRed), 0x40, 24, {0x0000F0, 0x00FF0F, 0xFF0000, 0})),
         u"it is a DDS texture in the format 24-bit RGB (masks R 0x0000F0, G 0x00FF0F, B 0xFF0000), which Glimra cannot show"},
        {Fixture("rgb16.dds", WithLayout(PlainDds(16, 16, kRed), 0x40, 16, {0xF000, 0x0FF0, 0x001F, 0})),
         u"it is a DDS texture in the format 16-bit RGB (masks R 0xF000, G 0x0FF0, B 0x001F), which Glimra cannot show"},
        {Fixture("no-flags.dds", WithLayout(PlainDds(16, 16, kRed), 0, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000})),
         u"its header's pixel format has none of the flags that say how its pixels are laid out (FourCC, RGB, luminance, alpha)"},
        // A whole header and no pixels after it: told as pixels missing, before any format.
        {Fixture("header-only.dds", CutTo(PlainDds(16, 16, kRed), 128)), u"the file ends before its pixels do"},
        {Fixture("dx10-header-only.dds", CutTo(dx10(98), 148)), u"the file ends before its pixels do"},
    };
    for (const Case& c : cases) {
        prompts.messages.clear();
        EXPECT_FALSE(OpenTextureFile(c.path));
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_NE(prompts.messages[0].find(c.says), std::u16string::npos) << WideToUtf8(WideText(prompts.messages[0]));
        EXPECT_EQ(prompts.messages[0].find(u"error 0x"), std::u16string::npos) << "the error code belongs in the log";
    }
    // A 16-bit PNG is shown where D3DX reads it (wine 10's does, wine 8's does not), else named.
    prompts.messages.clear();
    if (!OpenTextureFile(Fixture("deep.png", Png16(16, 16)))) {
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_NE(prompts.messages[0].find(u"it is a 16-bit PNG image, which Glimra cannot show"), std::u16string::npos)
            << WideToUtf8(WideText(prompts.messages[0]));
    } else {
        EXPECT_TRUE(prompts.messages.empty());
    }
}

TEST_F(GlimraWindow, TwoChannelBlockTexturesAreShownOrTheirFormatIsNamed)
{
    Start({});
    // Every channel at 255 (BC4: one, BC5: two); the fixtures' lower row of blocks is then set to 0.
    const std::vector<std::uint8_t> full{255, 255, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> bc5 = full;
    bc5.insert(bc5.end(), full.begin(), full.end());
    struct Case {
        const char* file;
        std::vector<std::uint8_t> bytes;
        const char16_t* name;
    };
    const Case cases[] = {
        {"bc4.dds", BlockDds(16, 8, "ATI1", full), u"BC4 (ATI1)"},
        {"bc5.dds", BlockDds(16, 8, "ATI2", bc5), u"BC5 (ATI2)"},
        {"bc5u.dds", BlockDds(16, 8, "BC5U", bc5), u"BC5 (BC5U)"},
    };
    for (Case c : cases) {
        // 16 x 8 is two rows of four blocks: the lower row's channels all 0.
        const std::size_t lowerRow = (c.bytes.size() - 128) / 2;
        std::fill(c.bytes.end() - std::ptrdiff_t(lowerRow), c.bytes.end(), 0);
        prompts.messages.clear();
        bool shown = OpenTextureFile(Fixture(c.file, c.bytes));
        if (shown) {
            EXPECT_TRUE(prompts.messages.empty()) << c.file;
            EXPECT_EQ(gTextureViewerSprite.Width(), 16) << c.file;
            auto px = Frame();
            EXPECT_TRUE(Near(At(px, 1024, 200), kBackground)) << c.file << ": 16 x 8 spans the width only";
            // Each row of blocks lands where it belongs: full above, none below (in red or green,
            // whichever the device maps the channels to).
            const auto channels = [](std::uint32_t p) { return std::max(p >> 16 & 0xFF, p >> 8 & 0xFF); };
            for (int x : {100, 1024, 1900}) {
                EXPECT_GT(channels(At(px, x, 700)), 0xE0u) << c.file << " at " << x << " " << std::hex << At(px, x, 700);
                EXPECT_LT(channels(At(px, x, 1350)), 0x20u) << c.file << " at " << x << " " << std::hex << At(px, x, 1350);
            }
        } else {
            ASSERT_EQ(prompts.messages.size(), 1u) << c.file;
            EXPECT_NE(prompts.messages[0].find(c.name), std::u16string::npos)
                << WideToUtf8(WideText(prompts.messages[0]));
        }
    }
    // Blocks cut short are told, whatever the device takes.
    prompts.messages.clear();
    std::vector<std::uint8_t> cut = BlockDds(16, 8, "ATI2", bc5);
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(OpenTextureFile(Fixture("cut.dds", cut)));
    ASSERT_EQ(prompts.messages.size(), 1u);
    const std::u16string& said = prompts.messages[0];
    EXPECT_TRUE(said.find(u"ends before its pixels do") != std::u16string::npos || said.find(u"BC5 (ATI2)") != std::u16string::npos)
        << WideToUtf8(WideText(said));
}

TEST_F(GlimraWindow, AHeaderClaimingMorePixelsThanTheDeviceHoldsIsToldWithItsSize)
{
    Start({});
    RecordingBackend::Record record;
    prompts.messages.clear();
    WideText huge = Fixture("huge.dds", BlockDds(4, 4, "DXT1", {0, 0xF8, 0, 0, 0, 0, 0, 0}, 65536, 65536));
    EXPECT_FALSE(OpenTextureFile(huge));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find(u"65536 x 65536"), std::u16string::npos) << WideToUtf8(WideText(prompts.messages[0]));
    // The window says so too, and how to go on.
    gTextureViewerDevice.UseBackend(std::make_unique<RecordingBackend>(record));
    RenderTextureFrame();
    ASSERT_EQ(record.texts.size(), 1u);
    EXPECT_NE(record.texts[0].find(u"65536 x 65536"), std::u16string::npos);
    EXPECT_NE(record.texts[0].find(u"Click here to open another texture"), std::u16string::npos);
}

// Runs call on this thread. Should it not return within the bound, the test program ends there
// as failed, naming what: a call that keeps the window from answering fails the test while it
// still does, not whenever it returns.
template <class Call>
void WithinOrEndAsFailed(std::chrono::milliseconds bound, const std::string& what, Call&& call)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::mutex m;
    std::condition_variable returned;
    bool done = false;
    std::thread watch([&] {
        std::unique_lock lock(m);
        if (!returned.wait_for(lock, bound, [&] { return done; })) {
            std::printf("%s:%d: Failure\n%s was not told within %lld ms: the window has not answered since.\n"
                        "[  FAILED  ] %s (the test program ends here)\n",
                        __FILE__, __LINE__, what.c_str(), static_cast<long long>(bound.count()), name.c_str());
            std::fflush(stdout);
            TerminateProcess(GetCurrentProcess(), 1);
        }
    });
    call();
    {
        std::lock_guard lock(m);
        done = true;
    }
    returned.notify_one();
    watch.join();
}

// A DDS of one level of the given size: DXT1 blocks (every one red) or A8R8G8B8 pixels (every
// one red), the header then altered by the caller.
std::vector<std::uint8_t> RedDds(int width, int height, bool dxt1)
{
    return dxt1 ? DdsFile(width, height, {}, true) : PlainDds(width, height, kRed);
}

// Damaged headers and data are told for what they are, and a level count no texture has never
// reaches D3DX: 0xFFFFFFFF kept the window from answering for most of a minute.
TEST_F(GlimraWindow, DamagedDdsFilesAreToldWhatIsWrongAndTheWindowAnswersAtOnce)
{
    Start({});
    std::vector<std::uint8_t> bc5Levels = BlockDds(16, 8, "ATI2", std::vector<std::uint8_t>(16, 0xFF));
    Put32(bc5Levels, 8, 0x81007 | 0x20000);
    Put32(bc5Levels, 28, 0xFFFFFFFF);
    std::vector<std::uint8_t> allLevelsWithoutFlag = Dxt1Chain(0xFFFFFFFF, 1);
    Put32(allLevelsWithoutFlag, 8, 0x81007);
    // 256 x 256 with its width set to 0.
    const auto noWidth = [](bool dxt1) {
        std::vector<std::uint8_t> b = RedDds(256, 256, dxt1);
        Put32(b, 16, 0);
        return b;
    };
    // 256 x 256 cube maps of six faces (caps2 0xFE00) holding the first `faces` whole, less `short_` bytes.
    const auto cube = [](bool dxt1, int faces, std::size_t short_) {
        std::vector<std::uint8_t> b = RedDds(256, 256, dxt1);
        Put32(b, 108, 0x1000 | 0x8);  // a texture with more than one surface
        Put32(b, 112, 0xFE00);
        const std::vector<std::uint8_t> face(b.begin() + 128, b.end());
        for (int i = 1; i < faces; ++i)
            b.insert(b.end(), face.begin(), face.end());
        b.resize(b.size() - short_);
        return b;
    };
    // A volume (caps2 0x200000) of four 256 x 256 slices whose header claims the given depth.
    const auto volume = [](bool dxt1, std::uint32_t depth) {
        std::vector<std::uint8_t> b = RedDds(256, 256, dxt1);
        Put32(b, 8, 0x81007 | 0x800000);  // with the depth
        Put32(b, 24, depth);
        Put32(b, 108, 0x1000 | 0x8);
        Put32(b, 112, 0x200000);
        const std::vector<std::uint8_t> slice(b.begin() + 128, b.end());
        for (int i = 1; i < 4; ++i)
            b.insert(b.end(), slice.begin(), slice.end());
        return b;
    };
    struct Case {
        const char* file;
        std::vector<std::uint8_t> bytes;
        const char16_t* says;
    };
    constexpr const char16_t* kCut = u"the file ends before its pixels do";
    constexpr const char16_t* kNoSide = u"its header claims 0 x 256 pixels, and a texture has no side of 0";
    constexpr const char16_t* kDeep = u"its header claims a depth of 4294967295 slices, more than the file holds";
    const Case cases[] = {
        {"one-byte-short.dds", CutTo(Dxt1Chain(0, 1), 2175), kCut},
        {"header-and-100.dds", CutTo(Dxt1Chain(0, 1), 228), kCut},
        {"lower-levels-missing.dds", Dxt1Chain(7, 5), kCut},
        {"argb-short.dds", CutTo(PlainDds(64, 64, kRed), 128 + 64 * 64 * 4 - 1), kCut},
        {"8-levels.dds", Dxt1Chain(8, 1), u"its header claims 8 mipmap levels, but a 64 x 64 texture has at most 7"},
        {"100-levels.dds", Dxt1Chain(100, 1), u"its header claims 100 mipmap levels, but a 64 x 64 texture has at most 7"},
        {"65536-levels.dds", Dxt1Chain(65536, 1), u"its header claims 65536 mipmap levels"},
        {"all-levels.dds", Dxt1Chain(0xFFFFFFFF, 1), u"its header claims 4294967295 mipmap levels"},
        {"all-levels-without-flag.dds", allLevelsWithoutFlag, u"its header claims 4294967295 mipmap levels"},
        {"bc5-all-levels.dds", bc5Levels, u"its header claims 4294967295 mipmap levels, but a 16 x 8 texture has at most 5"},
        {"dxt1-no-width.dds", noWidth(true), kNoSide},
        {"argb-no-width.dds", noWidth(false), kNoSide},
        {"dxt1-cube-3-faces.dds", cube(true, 3, 0), kCut},
        {"dxt1-cube-last-byte.dds", cube(true, 6, 1), kCut},
        {"argb-cube-3-faces.dds", cube(false, 3, 0), kCut},
        {"argb-cube-last-byte.dds", cube(false, 6, 1), kCut},
        {"dxt1-depth-0xFFFFFFFF.dds", volume(true, 0xFFFFFFFF), kDeep},
        {"argb-depth-0xFFFFFFFF.dds", volume(false, 0xFFFFFFFF), kDeep},
        {"empty.dds", {}, u"the file is empty"},
        {"header-3.dds", CutTo(Dxt1Chain(0, 1), 3), u"the file ends inside its header, after 3 of its 128 bytes"},
        {"header-4.dds", CutTo(Dxt1Chain(0, 1), 4), u"the file ends inside its header, after 4 of its 128 bytes"},
        {"header-100.dds", CutTo(Dxt1Chain(0, 1), 100), u"the file ends inside its header, after 100 of its 128 bytes"},
        {"header-127.dds", CutTo(Dxt1Chain(0, 1), 127), u"the file ends inside its header, after 127 of its 128 bytes"},
        {"dx10-header-140.dds", CutTo(BlockDds(4, 4, "DX10", std::vector<std::uint8_t>(40, 0)), 140),
         u"the file ends inside its header, after 140 of its 148 bytes"},
    };
    for (const Case& c : cases) {
        prompts.messages.clear();
        const WideText path = Fixture(c.file, c.bytes);
        bool shown = true;
        const auto start = std::chrono::steady_clock::now();
        // A third of the freeze, which took 45 s natively (longer emulated); far above a load of
        // a few kilobytes, even emulated on a loaded machine.
        WithinOrEndAsFailed(std::chrono::seconds(15), c.file, [&] { shown = OpenTextureFile(path); });
        std::printf("%-28s told in %.3f s\n", c.file,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        EXPECT_FALSE(shown) << c.file;
        ASSERT_EQ(prompts.messages.size(), 1u) << c.file;
        const std::u16string& said = prompts.messages[0];
        EXPECT_NE(said.find(c.says), std::u16string::npos) << WideToUtf8(WideText(said));
        // Not the format's fault, nor the device's, nor a bare error code.
        for (const char16_t* other : {u"which Glimra cannot show", u"not a texture Glimra can show", u"cannot show", u"0x8"})
            EXPECT_EQ(said.find(other), std::u16string::npos) << c.file << ": " << WideToUtf8(WideText(said));
    }
    // Whole ones of those kinds are shown as before.
    for (bool dxt1 : {true, false}) {
        prompts.messages.clear();
        EXPECT_TRUE(OpenTextureFile(Fixture("cube.dds", cube(dxt1, 6, 0)))) << dxt1;
        EXPECT_TRUE(OpenTextureFile(Fixture("volume.dds", volume(dxt1, 4)))) << dxt1;
        EXPECT_TRUE(prompts.messages.empty()) << WideToUtf8(WideText(prompts.messages.front()));
    }
    // The window tells the last damaged one, and how to go on.
    EXPECT_FALSE(OpenTextureFile(Fixture("empty.dds", {})));
    RecordingBackend::Record record;
    gTextureViewerDevice.UseBackend(std::make_unique<RecordingBackend>(record));
    RenderTextureFrame();
    ASSERT_EQ(record.texts.size(), 1u);
    EXPECT_NE(record.texts[0].find(u"the file is empty"), std::u16string::npos) << WideToUtf8(WideText(record.texts[0]));
}

// A count beyond what a texture of the header's size can have, over data that holds every level
// it can have: those levels are shown.
TEST_F(GlimraWindow, LevelsNoTextureOfItsSizeHasAreLeftOutWhenTheFileHoldsTheRest)
{
    Start({});
    // D3DX reads the count without its flag (0x20000) too.
    std::vector<std::uint8_t> countWithoutFlag = Dxt1Chain(7, 7);
    Put32(countWithoutFlag, 8, 0x81007);
    struct Case {
        const char* file;
        std::vector<std::uint8_t> bytes;
        UINT levels;
    };
    const Case cases[] = {
        {"one-level.dds", Dxt1Chain(0, 1), 1},
        {"seven-levels.dds", Dxt1Chain(7, 7), 7},
        {"claims-8.dds", Dxt1Chain(8, 7), 7},
        {"claims-100.dds", Dxt1Chain(100, 7), 7},
        {"claims-all.dds", Dxt1Chain(0xFFFFFFFF, 7), 7},
        {"count-without-its-flag.dds", countWithoutFlag, 7},
    };
    for (const Case& c : cases) {
        prompts.messages.clear();
        ASSERT_TRUE(OpenTextureFile(Fixture(c.file, c.bytes))) << c.file << ": "
            << (prompts.messages.empty() ? "" : WideToUtf8(WideText(prompts.messages[0])));
        EXPECT_TRUE(prompts.messages.empty()) << c.file;
        const auto* texture = static_cast<const Direct3DTexture*>(gTextureViewerSprite.Texture());
        EXPECT_EQ(texture->Get()->GetLevelCount(), c.levels) << c.file;
        ExpectProbes(Frame(), {{1024, 1024, kRed}, {100, 100, kRed}}, c.file);
    }
}

TEST_F(GlimraWindow, TheEmptyWindowTellsHowToOpenATexture)
{
    Start({});
    // Drawn into the frame: some of the middle band is no longer background.
    auto px = Frame();
    int lit = 0;
    for (int y = 900; y < 1150; y += 2)
        for (int x = 200; x < 1850; x += 2)
            lit += !Near(At(px, x, y), kBackground);
    EXPECT_GT(lit, 50) << "the hint is drawn";
    EXPECT_TRUE(Near(At(px, 1024, 200), kBackground));

    RecordingBackend::Record record;
    gTextureViewerDevice.UseBackend(std::make_unique<RecordingBackend>(record));
    RenderTextureFrame();
    ASSERT_EQ(record.texts.size(), 1u);
    EXPECT_NE(record.texts[0].find(u"Click here to open a texture"), std::u16string::npos);
    record.files[u"shown.dds"] = {8, 8};
    ASSERT_TRUE(OpenTextureFile(W(u"shown.dds")));
    RenderTextureFrame();
    EXPECT_EQ(record.texts.size(), 1u) << "a texture shown: no text";
}

TEST_F(GlimraWindow, AnR8G8B8A8TextureExportsToPngWithItsColours)
{
    std::vector<std::uint32_t> px(64 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            px[std::size_t(y * 64 + x)] = y < 16 ? (x < 32 ? kRed : kGreen) : (x < 32 ? kBlue : kYellow);
    Start({Fixture("rgba.dds", RgbaDds(64, 32, px))});
    ASSERT_TRUE(gTextureViewState.textureLoaded);
    ExpectProbes(Frame(), {{512, 768, kRed}, {1536, 768, kGreen}, {512, 1280, kBlue}}, "shown");
    for (int format : {3, 0}) {
        const char* name = format == 3 ? "rgba.png" : "rgba.bmp";
        prompts.exportAnswer = dir.WPath(name);
        EXPECT_TRUE(ExportTexture(format)) << name;
        EXPECT_TRUE(prompts.messages.empty()) << name << ": "
                                              << (prompts.messages.empty() ? "" : WideToUtf8(WideText(prompts.messages[0])));
        // Opened again, the file shows the same picture.
        ASSERT_TRUE(OpenTextureFile(dir.WPath(name))) << name;
        ExpectProbes(Frame(), {{512, 768, kRed}, {1536, 768, kGreen}, {512, 1280, kBlue}, {1536, 1280, kYellow}}, name);
        ASSERT_TRUE(OpenTextureFile(dir.WPath("rgba.dds")));
    }
}

// The box of what is drawn other than the background (empty: left > right).
RECT DrawnBox(const std::vector<std::uint32_t>& px)
{
    RECT box{2048, 2048, -1, -1};
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 2048; ++x)
            if (!Near(At(px, x, y), kBackground)) {
                box.left = std::min<LONG>(box.left, x), box.right = std::max<LONG>(box.right, x);
                box.top = std::min<LONG>(box.top, y), box.bottom = std::max<LONG>(box.bottom, y);
            }
    return box;
}

TEST_F(GlimraWindow, FileThatDoesNotLoadIsNamedInCaptionAndMessageAndNothingIsDrawn)
{
    const std::vector<std::uint8_t> garbage = testing_support::Bytes("DDS nonsense");
    // The hint names the file: short and long paths, with and without blanks to wrap at, put
    // its lines in different places.
    const std::string wraps = "a folder whose long name takes the hint over more than one line of its text/";
    const std::string overflows = "AFolderNameWithoutBlanksLongerThanALineOfTheHintCanHoldAtItsSize/";
    std::vector<WideText> bad{dir.WPath("missing.dds"), Fixture("garbage.dds", garbage),
                              Fixture(wraps + "garbage.dds", garbage), Fixture(overflows + "garbage.dds", garbage)};
    auto bc7 = testing_support::RealDataDir() / "archives/bsa-rs/fo4_dds_test/Fence006_1K_Roughness.dds";
    if (!testing_support::RealDataDir().empty() && std::filesystem::exists(bc7))
        bad.push_back(FromFsPath(bc7));
    WideText good = Fixture("good.dds", QuadrantDds());
    Start({});
    for (const WideText& path : bad) {
        const std::string name = WideToUtf8(path);
        // Where the hint lands: the same failure in a viewer that showed no picture before.
        gTextureViewerSprite = {};
        EXPECT_FALSE(OpenTextureFile(path));
        const RECT hint = DrawnBox(Frame());
        EXPECT_LE(hint.left, hint.right) << name << ": the hint is drawn";

        ASSERT_TRUE(OpenTextureFile(good));
        prompts.messages.clear();
        EXPECT_FALSE(OpenTextureFile(path));
        EXPECT_EQ(Caption(), u"Glimra -> " + path.Str());
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_NE(prompts.messages[0].find(path.Str()), std::u16string::npos);
        // The previous picture's size is gone with it: no blank quad where it was (64 x 32 spans
        // x 0-2048, y 512-1536), looked for wherever the hint is not.
        const auto px = Frame();
        int probed = 0;
        std::optional<POINT> drawn;
        for (int y = 520; y < 1536; y += 32)
            for (int x = 8; x < 2048; x += 32) {
                if (x >= hint.left - 8 && x <= hint.right + 8 && y >= hint.top - 8 && y <= hint.bottom + 8)
                    continue;
                ++probed;
                if (!drawn && !Near(At(px, x, y), kBackground))
                    drawn = POINT{x, y};
            }
        if (drawn)
            ADD_FAILURE() << name << ": after a failed load: at (" << drawn->x << ", " << drawn->y << ") " << std::hex
                          << At(px, drawn->x, drawn->y) << " wanted " << kBackground;
        // The hint's box leaves most of the picture's area to look at.
        EXPECT_GT(probed, 1000) << name << ": hint box " << hint.left << "," << hint.top << " - " << hint.right << ","
                                << hint.bottom;
    }
}

TEST_F(GlimraWindow, OpenThroughTheMenuAndByClickRecordsWhetherItLoaded)
{
    WideText file = Fixture("quadrants.dds", QuadrantDds());
    Start({});
    prompts.openAnswers = {file};
    SendMessageW(window, WM_COMMAND, kOpenCommand, 0);
    ASSERT_EQ(prompts.openPresets.size(), 1u);
    ASSERT_TRUE(prompts.openPresets[0].has_value());
    EXPECT_EQ(prompts.openPresets[0]->Str().substr(prompts.openPresets[0]->Str().size() - 2), u"\\.")
        << "nothing shown yet: the program folder";
    EXPECT_TRUE(gTextureViewState.textureLoaded);

    prompts.openAnswers = {dir.WPath("missing.dds")};
    SendMessageW(window, WM_COMMAND, kOpenCommand, 0);
    EXPECT_EQ(prompts.openPresets.back(), file) << "the file shown is offered";
    EXPECT_FALSE(gTextureViewState.textureLoaded);
    // Not loaded: the click asks again instead of panning.
    prompts.openAnswers = {file};
    Mouse(WM_LBUTTONDOWN, 30, 30, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 30, 30);
    EXPECT_TRUE(gTextureViewState.textureLoaded);
    EXPECT_EQ(prompts.openPresets.size(), 3u);
}

TEST_F(GlimraWindow, ExportsAtTheTexturesOwnSizeThroughTheMenu)
{
    std::vector<std::uint32_t> px(100 * 60);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000 | std::uint32_t(i * 2654435761u >> 8);
    WideText file = Fixture("odd.dds", DdsFile(100, 60, px));
    Start({file});
    prompts.exportAnswer = dir.WPath("odd.bmp");
    prompts.menuAnswer = kExportCommandBase + 0;
    Mouse(WM_RBUTTONDOWN, 10, 10, MK_RBUTTON);
    Mouse(WM_RBUTTONUP, 10, 10);
    ASSERT_EQ(prompts.exportAsked.size(), 1u);
    EXPECT_EQ(prompts.exportAsked[0].first, W(u"BMP|*.bmp"));
    EXPECT_EQ(prompts.exportAsked[0].second, dir.WPath("odd.bmp"));
    EXPECT_TRUE(prompts.messages.empty()) << std::string(prompts.messages.empty() ? "" : "message");
    auto bmp = testing_support::ReadAll(dir.Path() / "odd.bmp");
    ASSERT_GT(bmp.size(), 54u);
    std::int32_t width = 0, height = 0;
    std::memcpy(&width, &bmp[18], 4);
    std::memcpy(&height, &bmp[22], 4);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(std::abs(height), 60);
}

// The BMP's pixels as ARGB rows from the top (24 or 32 bits).
std::vector<std::uint32_t> BmpPixels(const std::vector<std::uint8_t>& bmp, int& width, int& height)
{
    std::uint32_t offset = 0;
    std::uint16_t bits = 0;
    std::memcpy(&offset, &bmp[10], 4);
    std::memcpy(&width, &bmp[18], 4);
    std::memcpy(&height, &bmp[22], 4);
    std::memcpy(&bits, &bmp[28], 2);
    bool bottomUp = height > 0;
    height = std::abs(height);
    int bytes = bits / 8;
    std::size_t stride = (std::size_t(width) * bytes + 3) / 4 * 4;
    std::vector<std::uint32_t> out;
    for (int y = 0; y < height; ++y) {
        std::size_t row = offset + stride * std::size_t(bottomUp ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &bmp[row + std::size_t(x) * bytes];
            out.push_back(0xFF000000 | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0]);
        }
    }
    return out;
}

TEST_F(GlimraWindow, RealUncompressedTextureExportsToEveryFormatWineWrites)
{
    ORV_REQUIRE_REALDATA("archives/bsa-rs/fo4_dx9_test/dx9.dds");
    auto source = testing_support::RealDataDir() / "archives/bsa-rs/fo4_dx9_test/dx9.dds";
    Start({FromFsPath(source)});
    ASSERT_TRUE(gTextureViewState.textureLoaded);
    struct Case {
        int format;
        const char* name;
        std::vector<std::string_view> magics;  // any one of them
    };
    using namespace std::string_view_literals;
    // A DIB starts with the size of its info header: 40 bytes, or the V4 or V5 header that
    // newer wine versions write.
    const Case cases[] = {{0, "dx9.bmp", {"BM"}},
                          {3, "dx9.png", {"\x89PNG"}},
                          {1, "dx9.jpg", {"\xFF\xD8"}},
                          {6, "dx9.dib", {"\x28\0\0\0"sv, "\x6C\0\0\0"sv, "\x7C\0\0\0"sv}}};
    for (const Case& c : cases) {
        prompts.exportAnswer = dir.WPath(c.name);
        EXPECT_TRUE(ExportTexture(c.format)) << c.name;
        auto bytes = testing_support::ReadAll(dir.Path() / c.name);
        ASSERT_GE(bytes.size(), 4u) << c.name;
        bool known = false;
        for (std::string_view magic : c.magics)
            known |= std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(magic.size())) == magic;
        EXPECT_TRUE(known) << c.name;
    }
    EXPECT_TRUE(prompts.messages.empty());

    auto dds = testing_support::ReadAll(source);
    int w = 0, h = 0;
    auto pixels = BmpPixels(testing_support::ReadAll(dir.Path() / "dx9.bmp"), w, h);
    ASSERT_EQ(w, 256);
    ASSERT_EQ(h, 256);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t* p = &dds[128 + i * 4];
        std::uint32_t rgb = 0xFF000000 | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
        differ += pixels[i] != rgb;
    }
    EXPECT_EQ(differ, 0u);
}

TEST_F(GlimraWindow, FailedOrDeclinedExportLeavesTheTargetAsItWas)
{
    WideText file = Fixture("plain.dds", PlainDds(16, 8, kBlue));
    WideText bc1 = Fixture("block.dds", DdsFile(16, 16, {}, true));
    Start({file});
    auto target = dir.Write("target.tga", std::string_view("keep me"));
    auto keep = testing_support::Bytes("keep me");

    // Asked before replacing; "No" writes nothing.
    prompts.exportAnswer = dir.WPath("target.tga");
    prompts.replaceAnswer = IDNO - 1;
    EXPECT_FALSE(ExportTexture(2));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find(u"Replace"), std::u16string::npos);
    EXPECT_EQ(testing_support::ReadAll(target), keep);

    // The file being shown is never written over.
    prompts.messages.clear();
    prompts.exportAnswer = file;
    EXPECT_FALSE(ExportTexture(4));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find(u"being shown"), std::u16string::npos);
    EXPECT_EQ(testing_support::ReadAll(dir.Path() / "plain.dds"), PlainDds(16, 8, kBlue));

    prompts.replaceAnswer = IDYES - 1;
    if (UnderWine()) {
        // Wine's D3DX writes no TGA: a message, and the old file stays.
        prompts.messages.clear();
        prompts.exportAnswer = dir.WPath("target.tga");
        EXPECT_FALSE(ExportTexture(2));
        ASSERT_EQ(prompts.messages.size(), 2u);
        EXPECT_NE(prompts.messages[1].find(dir.WPath("target.tga").Str()), std::u16string::npos);
        EXPECT_EQ(testing_support::ReadAll(target), keep);

        // A block-compressed texture, which wine's writers refuse as stored, goes through its
        // A8R8G8B8 form; asked first, the old file is replaced.
        ASSERT_TRUE(OpenTextureFile(bc1));
        auto png = dir.Write("target.png", std::string_view("keep me"));
        prompts.messages.clear();
        prompts.exportAnswer = dir.WPath("target.png");
        EXPECT_TRUE(ExportTexture(3));
        EXPECT_EQ(prompts.messages.size(), 1u) << "only the question";
        auto written = testing_support::ReadAll(png);
        ASSERT_GE(written.size(), 4u);
        EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "\x89PNG");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), UnderWine() ? 4 : 3)
        << "no temporary file left behind";
}

// The backend alone, on a window that is never shown: a block-compressed texture keeps its
// stored format unless asked to load as A8R8G8B8, which every D3DX writer takes.
TEST(GlimraBackend, LoadsTheStoredFormatUnlessAskedForArgb)
{
    TempDir dir;
    dir.Write("block.dds", DdsFile(8, 8, {}, true));
    const WideText file = dir.WPath("block.dds");
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    std::string reason;
    auto backend = Direct3DBackend::Create(window, BuildPresentation(false, 64, 64, 0, 0), nullptr, reason);
    ASSERT_TRUE(backend) << reason;
    for (bool argb : {false, true}) {
        backend->SetLoadAsArgb(argb);
        Graphics2DTextureLoad load = backend->LoadTexture(file);
        ASSERT_TRUE(load.texture) << load.reason;
        EXPECT_EQ(load.width, 8);
        D3DSURFACE_DESC desc{};
        static_cast<Direct3DTexture*>(load.texture.get())->Get()->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, argb ? D3DFMT_A8R8G8B8 : D3DFMT_DXT1);
        if (argb) {
            backend->BindTexture(load.texture.get());
            Graphics2DEncodedImage png = backend->EncodeBoundTexture(3);
            ASSERT_TRUE(png.ok) << png.reason;
            EXPECT_EQ(std::string(png.bytes.begin(), png.bytes.begin() + 4), "\x89PNG");
            backend->BindTexture(nullptr);
        }
    }
    backend.reset();
    DestroyWindow(window);
}

TEST_F(GlimraWindow, ChineseAndBlanksInPathsLoadAndExport)
{
    std::filesystem::create_directories(dir.Path() / std::filesystem::path(u8"纹理 测试"));
    WideText file = Fixture("\xE7\xBA\xB9\xE7\x90\x86 \xE6\xB5\x8B\xE8\xAF\x95/\xE5\x9B\xBE 1.dds", QuadrantDds());
    Start({file});
    EXPECT_TRUE(gTextureViewState.textureLoaded) << (prompts.messages.empty() ? "" : "message shown");
    EXPECT_EQ(Caption(), u"Glimra -> " + file.Str());
    prompts.exportAnswer = WideText(file.Str().substr(0, file.Str().size() - 4) + u" 导出.png");
    EXPECT_TRUE(ExportTexture(3));
    EXPECT_TRUE(std::filesystem::exists(ToFsPath(*prompts.exportAnswer)));
    ExpectProbes(Frame(), {{512, 768, kRed}}, "chinese path");
}

#ifdef ORV_GLIMRA_EXE
TEST(GlimraProcess, TakesAQuotedPathWholeAndLeavesNoLogFile)
{
    TempDir run;
    auto exe = run.Path() / "Glimra.exe";
    std::filesystem::copy_file(testing_support::HostPath(ORV_GLIMRA_EXE), exe);
    auto texture = run.Write("\xE5\x9B\xBE \xE7\x89\x87 a.dds", QuadrantDds());  // "图 片 a.dds"
    std::wstring cmd = L"\"" + exe.wstring() + L"\" \"" + texture.wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, run.Path().c_str(), &si,
                               &pi));
    HWND found = nullptr;
    std::wstring want = L"Glimra -> " + texture.wstring();
    wchar_t title[512]{};
    // Up to a minute: the device and the texture take long on a loaded or emulated machine.
    testing_support::PumpUntil(
        [&] {
            if (!found)
                found = testing_support::FindProcessWindow(pi.dwProcessId, L"Glimra");
            return found && GetWindowTextW(found, title, 512) && want == title;
        },
        60000);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::wstring(title), want);
    PostMessageW(found, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(run.Path()), {}), 2) << "the program and the texture";
}

TEST(GlimraArguments, QuotedArgumentsArriveWholeAndNoneGivesNone)
{
    EXPECT_TRUE(ParseTextureViewerArguments(L"\"C:\\Glimra.exe\"").empty());
    auto args = ParseTextureViewerArguments(L"\"C:\\a b\\Glimra.exe\" \"D:\\my tex\\图 1.dds\" extra");
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], W(u"D:\\my tex\\图 1.dds"));
}
#endif

} // namespace
