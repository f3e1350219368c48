// A WaveDevice for tests: records what is written and hands buffers back when told.
#pragma once

#include "WaveDevice.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// State shared through shared_ptr between a test and a FakeWaveDevice. Buffer handles are indexes
// into slots, and the fields the device touches are read and written under lock. The exception is
// consumed, which CompleteNext polls without the lock.
struct FakeWave {
    struct Slot {
        std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
        bool prepared = false;
        bool done = false;
        // Set once Done has reported this completion, so consumed counts each hand-back once;
        // Write clears done and seen so a rewritten slot counts again.
        bool seen = false;
    };
    std::mutex lock;
    std::function<void()> signal;
    std::vector<Slot> slots;
    std::deque<int> playing;                     // written, not yet handed back
    std::vector<std::vector<std::uint8_t>> log;  // bytes of every write, in order
    std::atomic<int> consumed{0};                // buffers the player has taken back
    bool open = false;
    // When false, Reset leaves written buffers pending but still fires the signal.
    bool returnOnReset = true;
    // Makes both Open and Takes report failure.
    bool refuseOpen = false;
    int resets = 0;
    std::uint32_t volume = 0xFFFFFFFF;

    int Prepared()
    {
        std::lock_guard g(lock);
        int n = 0;
        for (const auto& s : slots)
            n += s.prepared;
        return n;
    }
    std::size_t Writes()
    {
        std::lock_guard g(lock);
        return log.size();
    }
    std::vector<std::uint8_t> Written(std::size_t i)
    {
        std::lock_guard g(lock);
        return log.at(i);
    }
    // Hands the oldest written buffer back and waits until the player has taken it.
    void CompleteNext()
    {
        // Read before signalling, so the wait below ends as soon as a Done call raises consumed.
        const int before = consumed;
        std::function<void()> s;
        {
            std::lock_guard g(lock);
            if (playing.empty())
                return;
            slots[std::size_t(playing.front())].done = true;
            playing.pop_front();
            s = signal;
        }
        // Called outside the lock because the callback may call back into the device, whose
        // methods take the same non-recursive mutex.
        s();
        // Gives up after about 5000 one-millisecond sleeps, returning even if the buffer was never
        // taken.
        for (int i = 0; i < 5000 && consumed == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

class FakeWaveDevice : public WaveDevice {
public:
    explicit FakeWaveDevice(std::shared_ptr<FakeWave> w) : w_(std::move(w)) {}
    bool Open(int, const WavFormat&, std::function<void()> bufferDone) override
    {
        std::lock_guard g(w_->lock);
        if (w_->refuseOpen)
            return false;
        w_->open = true;
        w_->signal = std::move(bufferDone);
        return true;
    }
    bool Takes(int, const WavFormat&) override
    {
        std::lock_guard g(w_->lock);
        return !w_->refuseOpen;
    }
    int Close() override
    {
        std::lock_guard g(w_->lock);
        const bool was = w_->open;
        w_->open = false;
        // Returns 0 when the device was open and 5 when it was already closed.
        return was ? 0 : 5;
    }
    int Reset() override
    {
        std::function<void()> s;
        {
            std::lock_guard g(w_->lock);
            ++w_->resets;
            if (w_->returnOnReset) {
                for (int h : w_->playing)
                    w_->slots[std::size_t(h)].done = true;
                w_->playing.clear();
            }
            s = w_->signal;
        }
        // The signal fires even when returnOnReset kept the buffers, and outside the lock as in
        // CompleteNext.
        if (s)
            s();
        return 0;
    }
    int Prepare(std::uint8_t* data, std::uint32_t size) override
    {
        std::lock_guard g(w_->lock);
        w_->slots.push_back({data, size, true, false, false});
        // The handle is the new slot's index. Slots are only appended, so handles stay valid and
        // are never reused.
        return int(w_->slots.size()) - 1;
    }
    void Unprepare(int h) override
    {
        std::lock_guard g(w_->lock);
        w_->slots.at(std::size_t(h)).prepared = false;
    }
    bool Write(int h) override
    {
        std::lock_guard g(w_->lock);
        auto& s = w_->slots.at(std::size_t(h));
        s.done = s.seen = false;
        // The bytes are copied at write time, so later changes to the caller's buffer do not
        // change the log.
        w_->log.emplace_back(s.data, s.data + s.size);
        w_->playing.push_back(h);
        return true;
    }
    bool Done(int h) override
    {
        std::lock_guard g(w_->lock);
        auto& s = w_->slots.at(std::size_t(h));
        if (s.done && !s.seen) {
            s.seen = true;
            ++w_->consumed;
        }
        return s.done;
    }
    // The comma operator stores v and then returns 0.
    std::uint32_t SetVolume(std::uint32_t v) override { return w_->volume = v, 0; }
    std::uint32_t Volume() override { return w_->volume; }
    int Pause() override { return 0; }
    int Restart() override { return 0; }
    std::uint32_t PlaybackRate() override { return 0x10000; }
    std::uint64_t Position(std::uint32_t) override { return 0; }
    int Id() override { return 0; }
    int Count() override { return 1; }
    std::string Name(int, bool) override { return "Fake"; }

private:
    std::shared_ptr<FakeWave> w_;
};
