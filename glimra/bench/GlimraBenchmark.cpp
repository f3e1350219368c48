// Glimra's benchmark (run under wine, not a test): the real viewer window showing a
// 1024 x 1024 texture, its render loop driven as the program drives it. In one run:
//   (a) ten seconds without input: the CPU time the whole process spends (all threads,
//       the graphics driver's included), against the limit of 2 % of one core;
//   (b) a scripted left drag of three seconds, a mouse move at each 8 ms timer tick: the
//       frames drawn, their rate and the longest gap between two of them.
#include "glimra/Graphics2DBackend.h"
#include "glimra/TextureViewWindow.h"
#include "core/testing/LoadAverage.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Passes everything on to the device's own backend and notes when each frame is presented.
class FrameClock : public Graphics2DBackend {
public:
    explicit FrameClock(std::unique_ptr<Graphics2DBackend> inner) : inner_(std::move(inner)) {}
    std::vector<Clock::time_point> frames;

    void BeginScene() override { inner_->BeginScene(); }
    void Clear(std::uint32_t argb) override { inner_->Clear(argb); }
    Graphics2DPresent EndSceneAndPresent() override
    {
        frames.push_back(Clock::now());
        return inner_->EndSceneAndPresent();
    }
    void Submit(Graphics2DPrimitive type, std::span<const std::uint8_t> vertices, std::uint32_t stride,
                std::uint32_t fvf, std::uint32_t count) override
    {
        inner_->Submit(type, vertices, stride, fvf, count);
    }
    void BindTexture(const Graphics2DTexture* texture) override { inner_->BindTexture(texture); }
    Graphics2DTextureLoad LoadTexture(const WideText& path) override { return inner_->LoadTexture(path); }
    Graphics2DEncodedImage EncodeBoundTexture(int format) override { return inner_->EncodeBoundTexture(format); }
    Graphics2DCooperation TestCooperativeLevel() override { return inner_->TestCooperativeLevel(); }
    bool Reset(const Graphics2DPresentation& p) override { return inner_->Reset(p); }
    void SetCamera(float x, float y, float z) override { inner_->SetCamera(x, y, z); }
    void DrawCentredText(const WideText& text, std::uint32_t argb) override { inner_->DrawCentredText(text, argb); }

private:
    std::unique_ptr<Graphics2DBackend> inner_;
};

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// An A8R8G8B8 DDS of one level with a pattern, so that every frame has real texels to sample.
void WriteTexture(const std::filesystem::path& file, int side)
{
    std::vector<std::uint8_t> b(128);
    b[0] = 'D', b[1] = 'D', b[2] = 'S', b[3] = ' ';
    Put32(b, 4, 124);
    Put32(b, 8, 0x100F);
    Put32(b, 12, std::uint32_t(side));
    Put32(b, 16, std::uint32_t(side));
    Put32(b, 20, std::uint32_t(side * 4));
    Put32(b, 76, 32);
    Put32(b, 80, 0x41);
    Put32(b, 88, 32);
    Put32(b, 92, 0x00FF0000);
    Put32(b, 96, 0x0000FF00);
    Put32(b, 100, 0x000000FF);
    Put32(b, 104, 0xFF000000);
    Put32(b, 108, 0x1000);
    b.reserve(b.size() + std::size_t(side) * std::size_t(side) * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            b.insert(b.end(), {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 0xFF});
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The system's process id of this program under wine, found by the token its command line
// carries; 0 when there is no /proc to read (not under wine on Linux).
std::string gUnixPid;

std::string FindUnixPid(const std::string& token)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("Z:\\proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (cmdline.find(token) != std::string::npos)
            return name;
    }
    return {};
}

// The whole process's CPU time, all its threads (the renderer's own ones too), from the
// system's record in ticks of 1/100 s. GetProcessTimes under wine counts only the threads wine
// made, and /proc/self seen from wine is wine's server, hence the search by token.
double ProcessCpuSeconds(bool& fromSystem)
{
    std::ifstream stat("Z:\\proc\\" + gUnixPid + "\\stat");
    std::string line;
    if (!gUnixPid.empty() && std::getline(stat, line) && line.rfind(')') != std::string::npos) {
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        // After the name: state is field 3; user and system time are fields 14 and 15.
        for (int n = 3; n <= 15 && fields >> field; ++n)
            if (n >= 14)
                ticks += std::stod(field);
        fromSystem = true;
        return ticks / 100.0;
    }
    fromSystem = false;
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto value = [](FILETIME f) { return (std::uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    return double(value(kernel) + value(user)) / 1e7;
}

// Runs this program again with a token on its command line, for the copy to find itself by.
int RunWithToken(const wchar_t* folder)
{
    wchar_t exe[MAX_PATH]{};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::wstring token = L"glimra-bench-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(GetTickCount64());
    std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --token " + token + L" \"" + folder + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return 1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return int(code);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The script, run from timers inside the render loop as the user's input would arrive.
struct Script {
    HWND window = nullptr;
    FrameClock* frames = nullptr;
    Clock::time_point idleStart, dragStart, dragEnd;
    double idleCpuStart = 0, idleCpu = 0, idleSeconds = 0;
    bool cpuFromSystem = false;
    std::size_t idleFramesStart = 0, idleFrames = 0, dragFramesStart = 0;
    int moves = 0;
};
Script gScript;

constexpr UINT kIdleMs = 10000;
constexpr double kDragSeconds = 3;

void CALLBACK EndDrag(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    gScript.dragEnd = Clock::now();
    gTextureViewState.loopRunning = false;
}

void CALLBACK MoveStep(HWND, UINT, UINT_PTR id, DWORD)
{
    Script& s = gScript;
    const double t = Seconds(Clock::now() - s.dragStart);
    if (t >= kDragSeconds) {
        KillTimer(nullptr, id);
        PostMessageW(s.window, WM_LBUTTONUP, 0, MAKELPARAM(100, 300));
        // The frames the last moves owe still count.
        SetTimer(nullptr, 0, 50, EndDrag);
        return;
    }
    ++s.moves;
    // Back and forth over 200 pixels once a second, as a hand moves a picture about.
    const int step = int(t * 400) % 400;
    const int x = 100 + (step < 200 ? step : 400 - step);
    PostMessageW(s.window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 300 + s.moves % 7));
}

void CALLBACK EndIdle(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    Script& s = gScript;
    s.idleCpu = ProcessCpuSeconds(s.cpuFromSystem) - s.idleCpuStart;
    s.idleFrames = s.frames->frames.size() - s.idleFramesStart;
    s.idleSeconds = Seconds(Clock::now() - s.idleStart);
    s.dragFramesStart = s.frames->frames.size();
    s.dragStart = Clock::now();
    PostMessageW(s.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 300));
    SetTimer(nullptr, 0, 8, MoveStep);
}

// Lets the first frames and the system settle before the idle measure starts.
void CALLBACK StartIdle(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    gScript.idleCpuStart = ProcessCpuSeconds(gScript.cpuFromSystem);
    gScript.idleStart = Clock::now();
    gScript.idleFramesStart = gScript.frames->frames.size();
    SetTimer(nullptr, 0, kIdleMs, EndIdle);
}

} // namespace

// glimra_benchmark [folder for the texture]
int wmain(int argc, wchar_t** argv)
{
    const std::wstring defaultFolder = (std::filesystem::temp_directory_path() / "glimra-bench").wstring();
    if (argc < 3 || std::wstring(argv[1]) != L"--token")
        return RunWithToken(argc > 1 ? argv[1] : defaultFolder.c_str());
    gUnixPid = FindUnixPid(std::filesystem::path(argv[2]).string());
    std::filesystem::path folder = argc > 3 ? std::filesystem::path(argv[3]) : std::filesystem::path(defaultFolder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path texture = folder / "bench.dds";
    WriteTexture(texture, 1024);

    HWND window = OpenTextureViewer({WideText::FromWide(texture.wstring())});
    if (!window)
        return 1;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    if (!gTextureViewState.deviceReady)
        SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
    if (!gTextureViewState.deviceReady || !gTextureViewState.textureLoaded) {
        std::puts("no device or no texture");
        return 1;
    }
    auto clock = std::make_unique<FrameClock>(gTextureViewerDevice.TakeBackend());
    gScript.window = window;
    gScript.frames = clock.get();
    gTextureViewerDevice.UseBackend(std::move(clock));
    SetTimer(nullptr, 0, 2000, StartIdle);
    RunRenderLoop();

    const Script& s = gScript;
    const auto& f = s.frames->frames;
    double dragSeconds = Seconds(s.dragEnd - s.dragStart);
    std::size_t dragFrames = 0;
    double longestGap = 0;
    Clock::time_point last = s.dragStart;
    for (std::size_t i = s.dragFramesStart; i < f.size(); ++i) {
        if (f[i] > s.dragEnd)
            break;
        ++dragFrames;
        longestGap = std::max(longestGap, Seconds(f[i] - last));
        last = f[i];
    }
    const double idlePercent = s.idleCpu / s.idleSeconds * 100;
    std::printf("(a) idle %.1f s: CPU %.2f s = %.1f %% of one core (limit 2 %%: %s), frames drawn %zu%s\n",
                s.idleSeconds, s.idleCpu, idlePercent, idlePercent < 2 ? "met" : "MISSED", s.idleFrames,
                s.cpuFromSystem ? "" : " (wine's threads only: /proc not readable)");
    std::printf("    frames in the 2 s before: %zu\n", s.idleFramesStart);
    std::printf("(b) drag %.2f s, %d moves: %zu frames, %.1f frames/s, longest gap %.1f ms\n", dragSeconds,
                s.moves, dragFrames, double(dragFrames) / dragSeconds, longestGap * 1000);
    std::printf("%s\n", bench_support::LoadAverageText().c_str());
    DestroyWindow(window);
    DestroyAllTextureViewerGlobals();
    std::filesystem::remove(texture);
    return 0;
}
