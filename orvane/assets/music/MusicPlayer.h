// Plays one WAV held in memory over and over through a WaveDevice, with two buffers of an
// eighteenth of a second in flight, and hands a chunk of each refill to the level display.
//
// The device only wakes the player's feeder thread; the feeder refills buffers under the
// player's lock, so no device call runs inside the device's own callback. Reset and Close
// wait for the feeder without holding the lock, and never longer than the reset bound.
#pragma once

#include "WaveDevice.h"
#include "gamedata/audio/WavFile.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

// A whole WAV that its owner and the player's feeder thread both hold: never changed once
// shared, only replaced, so the feeder reads it while the owner takes a new one.
using SharedWav = std::shared_ptr<const std::vector<std::uint8_t>>;
[[nodiscard]] inline SharedWav ShareWav(std::vector<std::uint8_t> wav)
{
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(wav));
}

// One frame of the level display: the bytes just queued and how to read them.
struct LevelFrame {
    std::vector<std::uint8_t> chunk;
    int bitsPerSample = 0;
    int mode = 0;
};

class MusicPlayer {
public:
    enum State : int { kNeverUsed = 0, kClosed = -1, kOpen = 1, kPrepared = 2, kPlaying = 3 };
    static constexpr int kStopRequest = 4;

    // resetWaitSteps: how many 1 ms waits Reset gives the buffers to come back.
    explicit MusicPlayer(std::unique_ptr<WaveDevice> device, int resetWaitSteps = 2000);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Called on the feeder thread after each refill while the view mode is 0.
    void SetFrameSink(std::function<void(LevelFrame)> sink);
    // Called on the feeder thread when a sound that does not loop has played out and the
    // player went back to prepared by itself (not after a stop request).
    void SetEndSink(std::function<void()> sink);

    int PlayMode(int value, bool set);
    void SetViewMode(int mode);

    // Parses the WAV (not null) and opens the device for its format; false leaves the player
    // closed. The samples are read where they are, held until Close or the next Play.
    bool Play(int device, SharedWav wav, bool measure);
    bool Play(int device, std::vector<std::uint8_t> wav, bool measure) { return Play(device, ShareWav(std::move(wav)), measure); }
    // Whether the device would play the format, asked while what plays goes on.
    [[nodiscard]] bool DeviceTakes(int device, const WavFormat& format) { return device_->Takes(device, format); }
    // count buffers (1 when not above 0) of size bytes (0: the default); only when open.
    bool StartBuffers(int count, std::uint32_t size = 0);
    void PlayFrom();
    int Reset();
    void FreeBuffers();
    int Close();

    // The largest absolute 16-bit sample, or the largest byte of 8-bit data; 0 otherwise.
    [[nodiscard]] static int MeasureLevel(std::span<const std::uint8_t> data, int bitsPerSample);

    std::uint32_t Volume(std::uint32_t value, bool set);
    [[nodiscard]] int DeviceCount();
    [[nodiscard]] std::string DeviceName(int device, bool useGiven);
    [[nodiscard]] int DeviceId();
    [[nodiscard]] std::uint32_t PlaybackRate();
    int Pause();
    int Restart();
    [[nodiscard]] std::uint64_t Position(std::uint32_t timeFormat);

    [[nodiscard]] int State() const;
    [[nodiscard]] std::size_t NextByte() const;  // 1-based position of the next byte to queue
    [[nodiscard]] std::uint32_t BufferSize() const;
    [[nodiscard]] int BufferCount() const;
    [[nodiscard]] bool HasLastPiece() const;
    [[nodiscard]] int PeakLevel() const;
    [[nodiscard]] int StopRequest() const;
    [[nodiscard]] const WavFormat& Format() const { return format_; }

private:
    struct Buffer {
        std::vector<std::uint8_t> bytes;
        int handle = -1;
    };

    void StartFeeder();
    void StopFeeder();
    void FeederLoop();
    // The body of the device callback, run by the feeder under the lock; a frame to draw
    // goes to frame.
    void OnBufferDone(int handle, std::unique_ptr<LevelFrame>& frame, bool& ended);
    // Fills the buffer from the position (padding the end with zeros) and queues it.
    void WriteBuffer(Buffer& buffer);
    void FreeLastPiece();
    [[nodiscard]] std::size_t BytesLeft() const;

    std::unique_ptr<WaveDevice> device_;
    const int resetWaitSteps_;
    mutable std::mutex lock_;
    WavFormat format_;
    SharedWav wav_;
    std::span<const std::uint8_t> data_;  // the samples inside wav_
    std::vector<Buffer> buffers_;
    std::unique_ptr<Buffer> lastPiece_;
    std::deque<int> queued_;  // handles written and not yet come back, oldest first
    std::uint32_t bufferSize_ = 0;
    std::size_t position_ = 1;
    int state_ = kNeverUsed;
    int stopRequest_ = 0;
    int returned_ = 0;
    const bool loop_ = true;
    int displayMode_ = 0;
    int viewMode_ = 0;
    int peakLevel_ = 0;
    std::function<void(LevelFrame)> frameSink_;
    std::function<void()> endSink_;

    std::thread feeder_;
    std::mutex wakeLock_;
    std::condition_variable wake_;
    bool woken_ = false;
    bool feederStop_ = false;
};
