/*
 * Streams the samples of a shared WAV through a WaveDevice, refilling prepared buffers from a
 * 1-based byte position and starting over at byte 1 when the data runs out. Play parses the file,
 * opens the device and starts a feeder thread; StartBuffers and then PlayFrom prepare and write
 * the buffers. The device callback only sets a flag under wakeLock_. The feeder drains the
 * finished handles under lock_ through OnBufferDone, then calls the sinks after releasing it.
 * Reset, FreeBuffers and Close step the state back down from playing to prepared, open and closed.
 */
#include "MusicPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

MusicPlayer::MusicPlayer(std::unique_ptr<WaveDevice> device, int resetWaitSteps)
    : device_(std::move(device)), resetWaitSteps_(resetWaitSteps)
{
}

MusicPlayer::~MusicPlayer()
{
    // kClosed (-1) and kNeverUsed (0) both sort below kOpen, so a player that was never opened or
    // is already closed skips Close; a leftover feeder is still joined.
    if (State() >= kOpen)
        Close();
    StopFeeder();
}

void MusicPlayer::SetFrameSink(std::function<void(LevelFrame)> sink)
{
    std::lock_guard guard(lock_);
    frameSink_ = std::move(sink);
}

void MusicPlayer::SetEndSink(std::function<void()> sink)
{
    std::lock_guard guard(lock_);
    endSink_ = std::move(sink);
}

int MusicPlayer::PlayMode(int value, bool set)
{
    std::lock_guard guard(lock_);
    if (set)
        displayMode_ = value;
    return displayMode_;
}

void MusicPlayer::SetViewMode(int mode)
{
    std::lock_guard guard(lock_);
    viewMode_ = mode;
}

bool MusicPlayer::Play(int device, SharedWav wav, bool measure)
{
    // Close leaves the state at kClosed, so a WAV that fails to parse or a device that refuses it
    // leaves the player closed.
    Close();
    const WavParse parse = ParseWav(*wav);
    if (!parse.Ok())
        return false;
    {
        std::lock_guard guard(lock_);
        format_ = parse.format;
        // The span points into the vector that wav_ keeps alive; moving the shared_ptr afterwards
        // does not move that vector.
        data_ = std::span<const std::uint8_t>(*wav).subspan(parse.dataOffset, parse.dataSize);
        wav_ = std::move(wav);
    }
    // The callback may run on any thread, so it only wakes the feeder; all buffer work happens
    // later on the feeder under lock_.
    if (!device_->Open(device, parse.format, [this] {
            std::lock_guard wakeGuard(wakeLock_);
            woken_ = true;
            wake_.notify_one();
        }))
        return false;
    {
        std::lock_guard guard(lock_);
        state_ = kOpen;
        // Without measuring, the peak is full scale for the sample size: 127 for 8-bit, 0x7FFF for
        // any other size.
        if (measure)
            peakLevel_ = MeasureLevel(data_, format_.bitsPerSample);
        else
            peakLevel_ = format_.bitsPerSample == 8 ? 127 : 0x7FFF;
    }
    StartFeeder();
    return true;
}

bool MusicPlayer::StartBuffers(int count, std::uint32_t size)
{
    std::lock_guard guard(lock_);
    if (state_ != kOpen)
        return false;
    // A count of 0 or less still makes one buffer. A size of 0 takes the default from the format,
    // which the tests expect to be 10664 bytes for 48000 Hz 16-bit stereo.
    const int n = count > 0 ? count : 1;
    bufferSize_ = size ? size : MusicBufferSize(format_.averageBytesPerSecond, format_.blockAlign);
    buffers_.clear();
    for (int i = 0; i < n; ++i) {
        Buffer b;
        b.bytes.assign(bufferSize_, 0);
        b.handle = device_->Prepare(b.bytes.data(), bufferSize_);
        // On any failed prepare, the buffers already made are unprepared and the player stays open
        // with none.
        if (b.handle < 0) {
            for (auto& made : buffers_)
                device_->Unprepare(made.handle);
            buffers_.clear();
            return false;
        }
        buffers_.push_back(std::move(b));
    }
    position_ = 1;
    state_ = kPrepared;
    return true;
}

void MusicPlayer::PlayFrom()
{
    std::lock_guard guard(lock_);
    if (state_ != kPrepared)
        return;
    // With two 16-byte buffers, the first gets bytes 1 to 16 and the second bytes 17 to 32, which
    // leaves the position at 33.
    stopRequest_ = 0;
    returned_ = 0;
    for (auto& b : buffers_)
        WriteBuffer(b);
    state_ = kPlaying;
}

// The position is 1-based, so bytes left is size - position + 1. With 49 bytes, position 49 leaves
// 1 byte and position 50 leaves 0.
std::size_t MusicPlayer::BytesLeft() const { return position_ <= data_.size() ? data_.size() - position_ + 1 : 0; }

void MusicPlayer::WriteBuffer(Buffer& buffer)
{
    const std::size_t n = std::min<std::size_t>(BytesLeft(), buffer.bytes.size());
    if (n)
        std::memcpy(buffer.bytes.data(), data_.data() + (position_ - 1), n);
    // The position moves on only by the bytes copied, and the rest of the buffer is zero-filled,
    // so a buffer past the end goes out as silence.
    std::fill(buffer.bytes.begin() + std::ptrdiff_t(n), buffer.bytes.end(), std::uint8_t{0});
    position_ += n;
    // Only a handle the device accepted is queued for the feeder to wait on.
    if (device_->Write(buffer.handle))
        queued_.push_back(buffer.handle);
}

void MusicPlayer::FreeLastPiece()
{
    if (!lastPiece_)
        return;
    device_->Unprepare(lastPiece_->handle);
    lastPiece_.reset();
}

void MusicPlayer::OnBufferDone(int handle, std::unique_ptr<LevelFrame>& frame, bool& ended)
{
    // The last piece is freed whenever it comes back; it is not one of the buffers a stop
    // request waits for.
    if (lastPiece_ && handle == lastPiece_->handle) {
        FreeLastPiece();
        return;
    }
    auto it = std::find_if(buffers_.begin(), buffers_.end(), [&](const Buffer& b) { return b.handle == handle; });
    if (it == buffers_.end())
        return;
    // Data that ended exactly at a buffer's end starts again like any other. Only a sound
    // that the first fill already padded (shorter than all the buffers) plays once.
    if (BytesLeft() == 0 && stopRequest_ == 0 && loop_ && !data_.empty() &&
        data_.size() >= buffers_.size() * std::size_t(bufferSize_))
        position_ = 1;
    if (BytesLeft() > 0 && stopRequest_ == 0) {
        const std::size_t left = BytesLeft();
        // A tail shorter than a buffer goes out once as its own piece of exactly that length, and
        // the buffer then restarts at byte 1 instead of padding. For example, with 49 bytes, the
        // piece carries byte 49 and the buffer carries bytes 1 to 16.
        if (left < bufferSize_ && !lastPiece_) {
            auto piece = std::make_unique<Buffer>();
            // The piece owns a copy of the tail, so the device can read it while the position
            // moves on.
            piece->bytes.assign(data_.end() - std::ptrdiff_t(left), data_.end());
            piece->handle = device_->Prepare(piece->bytes.data(), std::uint32_t(left));
            if (piece->handle >= 0) {
                if (device_->Write(piece->handle))
                    queued_.push_back(piece->handle);
                lastPiece_ = std::move(piece);
            }
            if (loop_)
                position_ = 1;
        }
        WriteBuffer(*it);
        // A frame copies the bytes just written and the current display mode; the feeder passes it
        // to the sink once lock_ is free.
        if (viewMode_ == 0 && frameSink_) {
            frame = std::make_unique<LevelFrame>();
            frame->chunk = it->bytes;
            frame->bitsPerSample = format_.bitsPerSample;
            frame->mode = displayMode_;
        }
        return;
    }
    // With no data left or a stop requested, each returning buffer is counted. When all have come
    // back, the player returns to prepared at byte 1 and reports an end only if no stop was
    // requested.
    if (++returned_ >= int(buffers_.size())) {
        if (stopRequest_ == 0)
            ended = true;
        stopRequest_ = 0;
        state_ = kPrepared;
        returned_ = 0;
        position_ = 1;
    }
}

void MusicPlayer::StartFeeder()
{
    // Joining any running feeder first keeps at most one alive. The flags are reset under
    // wakeLock_ before the new thread can read them.
    StopFeeder();
    {
        std::lock_guard wakeGuard(wakeLock_);
        feederStop_ = false;
        woken_ = false;
    }
    feeder_ = std::thread([this] { FeederLoop(); });
}

void MusicPlayer::StopFeeder()
{
    if (!feeder_.joinable())
        return;
    {
        std::lock_guard wakeGuard(wakeLock_);
        feederStop_ = true;
        wake_.notify_one();
    }
    feeder_.join();
}

void MusicPlayer::FeederLoop()
{
    for (;;) {
        {
            std::unique_lock wakeGuard(wakeLock_);
            // Several callbacks before the feeder wakes fold into one pass, so the loop below
            // drains every finished handle, not just one.
            wake_.wait(wakeGuard, [this] { return woken_ || feederStop_; });
            if (feederStop_)
                return;
            woken_ = false;
        }
        std::vector<LevelFrame> frames;
        std::function<void(LevelFrame)> sink;
        std::function<void()> endSink;
        bool ended = false;
        {
            std::lock_guard guard(lock_);
            // Handles are checked oldest first and the loop stops at the first unfinished one, so
            // buffers are handled in write order.
            while (!queued_.empty() && device_->Done(queued_.front())) {
                const int handle = queued_.front();
                queued_.pop_front();
                std::unique_ptr<LevelFrame> frame;
                OnBufferDone(handle, frame, ended);
                if (frame)
                    frames.push_back(std::move(*frame));
            }
            sink = frameSink_;
            endSink = endSink_;
        }
        // The sinks were copied under lock_ and run after it is released, so a sink may call back
        // into the player.
        for (auto& f : frames)
            sink(std::move(f));
        if (ended && endSink)
            endSink();
    }
}

int MusicPlayer::Reset()
{
    bool playing = false;
    {
        std::lock_guard guard(lock_);
        playing = state_ == kPlaying;
        if (playing)
            stopRequest_ = kStopRequest;
    }
    // Reset waits in 1 ms steps, at most resetWaitSteps_ of them, for the feeder to take every
    // buffer back. It holds lock_ only to read the state, so the feeder can still take it.
    for (int i = 0; playing && i < resetWaitSteps_; ++i) {
        {
            std::lock_guard guard(lock_);
            if (state_ != kPlaying)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The feeder stops before the device hands back the rest, so nothing is written again.
    StopFeeder();
    const int result = device_->Reset();
    bool open = false;
    {
        std::lock_guard guard(lock_);
        queued_.clear();
        FreeLastPiece();
        // If the wait ran out, the player is still playing here and is forced to prepared.
        if (state_ == kPlaying)
            state_ = kPrepared;
        stopRequest_ = 0;
        returned_ = 0;
        // The position returns to byte 1 only when the device reset succeeded.
        if (result == 0)
            position_ = 1;
        open = state_ >= kOpen;
    }
    if (open)
        StartFeeder();
    return result;
}

void MusicPlayer::FreeBuffers()
{
    // Reset first brings a playing player down to prepared, the only state from which buffers are
    // freed.
    if (State() == kPlaying)
        Reset();
    std::lock_guard guard(lock_);
    if (state_ != kPrepared)
        return;
    for (auto& b : buffers_)
        device_->Unprepare(b.handle);
    buffers_.clear();
    FreeLastPiece();
    queued_.clear();
    state_ = kOpen;
}

int MusicPlayer::Close()
{
    if (State() == kPlaying)
        Reset();
    if (State() >= kPrepared)
        FreeBuffers();
    // The feeder is stopped before the device closes, so no refill reaches a closed device.
    StopFeeder();
    const int result = device_->Close();
    std::lock_guard guard(lock_);
    queued_.clear();
    stopRequest_ = 0;
    state_ = kClosed;
    // The feeder has stopped: the owner alone keeps the bytes, or frees them.
    data_ = {};
    wav_.reset();
    return result;
}

int MusicPlayer::MeasureLevel(std::span<const std::uint8_t> data, int bitsPerSample)
{
    int peak = 0;
    if (bitsPerSample == 16) {
        // Each pair of bytes is read little-endian as a signed sample, so 0x00 0x80 gives -32768
        // and a peak of 32768. A trailing odd byte is skipped.
        for (std::size_t i = 0; i + 1 < data.size(); i += 2)
            peak = std::max(peak, std::abs(int(std::int16_t(data[i] | data[i + 1] << 8))));
    } else if (bitsPerSample == 8) {
        for (std::uint8_t b : data)
            peak = std::max(peak, int(b));
    }
    return peak;
}

std::uint32_t MusicPlayer::Volume(std::uint32_t value, bool set)
{
    if (set)
        device_->SetVolume(value);
    // The value returned is read back from the device, not the value passed.
    return device_->Volume();
}

int MusicPlayer::DeviceCount() { return device_->Count(); }
// useGiven is passed inverted as the device's ownDevice flag.
std::string MusicPlayer::DeviceName(int device, bool useGiven) { return device_->Name(device, !useGiven); }
int MusicPlayer::DeviceId() { return device_->Id(); }
std::uint32_t MusicPlayer::PlaybackRate() { return device_->PlaybackRate(); }
int MusicPlayer::Pause() { return device_->Pause(); }
int MusicPlayer::Restart() { return device_->Restart(); }
std::uint64_t MusicPlayer::Position(std::uint32_t timeFormat) { return device_->Position(timeFormat); }

// These getters take lock_ because the feeder thread writes the same fields.
int MusicPlayer::State() const
{
    std::lock_guard guard(lock_);
    return state_;
}
std::size_t MusicPlayer::NextByte() const
{
    std::lock_guard guard(lock_);
    return position_;
}
std::uint32_t MusicPlayer::BufferSize() const
{
    std::lock_guard guard(lock_);
    return bufferSize_;
}
int MusicPlayer::BufferCount() const
{
    std::lock_guard guard(lock_);
    return int(buffers_.size());
}
bool MusicPlayer::HasLastPiece() const
{
    std::lock_guard guard(lock_);
    return lastPiece_ != nullptr;
}
int MusicPlayer::PeakLevel() const
{
    std::lock_guard guard(lock_);
    return peakLevel_;
}
int MusicPlayer::StopRequest() const
{
    std::lock_guard guard(lock_);
    return stopRequest_;
}
