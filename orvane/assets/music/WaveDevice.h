// The output device under the music player: waveOut on Windows, a fake in the tests.
#pragma once

#include "gamedata/audio/WavFile.h"

#include <cstdint>
#include <functional>
#include <string>

class WaveDevice {
public:
    virtual ~WaveDevice() = default;
    // Opens the device for the format; bufferDone may be called on any thread whenever a
    // written buffer comes back, and must only wake the player.
    virtual bool Open(int device, const WavFormat& format, std::function<void()> bufferDone) = 0;
    // Whether Open would take the format, asked without opening the device.
    [[nodiscard]] virtual bool Takes(int device, const WavFormat& format) = 0;
    // 0 on success, as the system's results.
    virtual int Close() = 0;
    virtual int Reset() = 0;
    // A buffer the device may read until it is unprepared; the handle, or -1.
    virtual int Prepare(std::uint8_t* data, std::uint32_t size) = 0;
    virtual void Unprepare(int handle) = 0;
    virtual bool Write(int handle) = 0;
    // The buffer was written and has come back.
    [[nodiscard]] virtual bool Done(int handle) = 0;

    virtual std::uint32_t SetVolume(std::uint32_t volume) = 0;
    [[nodiscard]] virtual std::uint32_t Volume() = 0;
    virtual int Pause() = 0;
    virtual int Restart() = 0;
    [[nodiscard]] virtual std::uint32_t PlaybackRate() = 0;
    [[nodiscard]] virtual std::uint64_t Position(std::uint32_t timeFormat) = 0;
    [[nodiscard]] virtual int Id() = 0;
    [[nodiscard]] virtual int Count() = 0;
    // Empty when the device cannot be asked; ownDevice: the open device instead of the number.
    [[nodiscard]] virtual std::string Name(int device, bool ownDevice) = 0;
};
