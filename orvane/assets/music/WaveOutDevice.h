// The Windows waveOut device under the music player.
#pragma once
#ifdef _WIN32
#include "WaveDevice.h"

#include <windows.h>
#include <mmsystem.h>

#include <memory>
#include <vector>

// WAVEFORMATEX with the format's extra bytes after it, as waveOut and ACM take it.
[[nodiscard]] std::vector<std::uint8_t> WaveFormatBytes(const WavFormat& format);

class WaveOutDevice : public WaveDevice {
public:
    WaveOutDevice() = default;
    ~WaveOutDevice() override;
    WaveOutDevice(const WaveOutDevice&) = delete;
    WaveOutDevice& operator=(const WaveOutDevice&) = delete;

    // Opened through the wave mapper on the chosen device, so ACM converts ADPCM and other
    // compressed formats; the format's extra bytes go with it.
    bool Open(int device, const WavFormat& format, std::function<void()> bufferDone) override;
    [[nodiscard]] bool Takes(int device, const WavFormat& format) override;
    int Close() override;
    int Reset() override;
    int Prepare(std::uint8_t* data, std::uint32_t size) override;
    void Unprepare(int handle) override;
    bool Write(int handle) override;
    bool Done(int handle) override;
    std::uint32_t SetVolume(std::uint32_t volume) override;
    std::uint32_t Volume() override;
    int Pause() override;
    int Restart() override;
    std::uint32_t PlaybackRate() override;
    std::uint64_t Position(std::uint32_t timeFormat) override;
    int Id() override;
    int Count() override;
    std::string Name(int device, bool ownDevice) override;

private:
    // Runs on the system's audio thread: it only wakes the player.
    static void CALLBACK Callback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR);
    WAVEHDR* Header(int handle);

    HWAVEOUT handle_ = nullptr;
    std::function<void()> bufferDone_;
    std::vector<std::unique_ptr<WAVEHDR>> headers_;  // by handle; empty slots are reused
};
#endif
