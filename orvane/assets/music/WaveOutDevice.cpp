/*
 * Wraps the Windows waveOut API behind the WaveDevice interface. Open turns a WavFormat into a
 * WAVEFORMATEX blob and opens the device with a static callback that forwards each WOM_DONE to the
 * stored bufferDone function. Buffers are registered with Prepare, which returns a small integer
 * index into headers_. Write, Done and Unprepare look the header up by that index. Close
 * unprepares every live header before closing the handle, and the destructor also resets playback
 * first. Most other methods hand handle_ straight to the matching waveOut call.
 */
#include "WaveOutDevice.h"

#include <cstring>

std::vector<std::uint8_t> WaveFormatBytes(const WavFormat& f)
{
    // The extra bytes sit straight after the fixed struct and cbSize counts only them, so a format
    // with no extras gives exactly sizeof(WAVEFORMATEX) bytes and cbSize 0.
    std::vector<std::uint8_t> bytes(sizeof(WAVEFORMATEX) + f.extra.size());
    auto* w = reinterpret_cast<WAVEFORMATEX*>(bytes.data());
    w->wFormatTag = f.formatTag;
    w->nChannels = f.channels;
    w->nSamplesPerSec = f.samplesPerSecond;
    w->nAvgBytesPerSec = f.averageBytesPerSecond;
    w->nBlockAlign = f.blockAlign;
    w->wBitsPerSample = f.bitsPerSample;
    w->cbSize = WORD(f.extra.size());
    if (!f.extra.empty())
        std::memcpy(bytes.data() + sizeof(WAVEFORMATEX), f.extra.data(), f.extra.size());
    return bytes;
}

WaveOutDevice::~WaveOutDevice()
{
    if (handle_) {
        // Reset comes first so the device returns every queued buffer, because a header still in
        // the queue cannot be unprepared.
        waveOutReset(handle_);
        for (auto& h : headers_)
            if (h)
                waveOutUnprepareHeader(handle_, h.get(), sizeof(WAVEHDR));
        waveOutClose(handle_);
    }
}

void CALLBACK WaveOutDevice::Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
{
    // instance is the this pointer given to waveOutOpen; open and close messages fall through, and
    // only WOM_DONE reaches bufferDone_.
    auto* self = reinterpret_cast<WaveOutDevice*>(instance);
    if (message == WOM_DONE && self && self->bufferDone_)
        self->bufferDone_();
}

bool WaveOutDevice::Open(int device, const WavFormat& format, std::function<void()> bufferDone)
{
    // Reopening closes the current handle first, which also drops every prepared header.
    if (handle_)
        Close();
    const std::vector<std::uint8_t> bytes = WaveFormatBytes(format);
    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(bytes.data());
    // The function is stored before waveOutOpen so it is in place once the device can send
    // messages; if the open fails it stays set while handle_ stays null.
    bufferDone_ = std::move(bufferDone);
    HWAVEOUT h = nullptr;
    if (waveOutOpen(&h, UINT(device), const_cast<WAVEFORMATEX*>(wfx), DWORD_PTR(&Callback), DWORD_PTR(this), CALLBACK_FUNCTION | WAVE_MAPPED) !=
        MMSYSERR_NOERROR)
        return false;
    handle_ = h;
    return true;
}

bool WaveOutDevice::Takes(int device, const WavFormat& format)
{
    // WAVE_FORMAT_QUERY only asks whether the device accepts the format and opens nothing, so no
    // handle pointer or callback is passed.
    std::vector<std::uint8_t> bytes = WaveFormatBytes(format);
    return waveOutOpen(nullptr, UINT(device), reinterpret_cast<WAVEFORMATEX*>(bytes.data()), 0, 0,
                       WAVE_FORMAT_QUERY | WAVE_MAPPED) == MMSYSERR_NOERROR;
}

int WaveOutDevice::Close()
{
    // With no open device this reports an invalid handle rather than success.
    if (!handle_)
        return int(MMSYSERR_INVALHANDLE);
    for (auto& h : headers_)
        if (h)
            waveOutUnprepareHeader(handle_, h.get(), sizeof(WAVEHDR));
    headers_.clear();
    const MMRESULT r = waveOutClose(handle_);
    // If the close fails, handle_ is kept so the caller can try again, but the header list has
    // already been emptied.
    if (r == MMSYSERR_NOERROR)
        handle_ = nullptr;
    return int(r);
}

int WaveOutDevice::Reset() { return int(waveOutReset(handle_)); }

WAVEHDR* WaveOutDevice::Header(int handle)
{
    // Out-of-range and freed slots both give null, so every caller treats them as unknown handles.
    return handle >= 0 && size_t(handle) < headers_.size() ? headers_[size_t(handle)].get() : nullptr;
}

int WaveOutDevice::Prepare(std::uint8_t* data, std::uint32_t size)
{
    // Each header lives on the heap so its address stays fixed while the device holds it, even
    // when headers_ reallocates.
    auto header = std::make_unique<WAVEHDR>();
    header->lpData = reinterpret_cast<LPSTR>(data);
    header->dwBufferLength = size;
    // A header that fails to prepare is freed here and never takes a slot; -1 marks the failure.
    if (!handle_ || waveOutPrepareHeader(handle_, header.get(), sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
        return -1;
    // Freed slots are reused before the vector grows: Prepare, Prepare, Unprepare(0), Prepare
    // hands out 0, 1, 0.
    for (size_t i = 0; i < headers_.size(); ++i)
        if (!headers_[i]) {
            headers_[i] = std::move(header);
            return int(i);
        }
    headers_.push_back(std::move(header));
    return int(headers_.size()) - 1;
}

void WaveOutDevice::Unprepare(int handle)
{
    if (WAVEHDR* h = Header(handle)) {
        waveOutUnprepareHeader(handle_, h, sizeof(WAVEHDR));
        // Emptying the slot frees the header and lets Prepare give the same index out again.
        headers_[size_t(handle)].reset();
    }
}

bool WaveOutDevice::Write(int handle)
{
    WAVEHDR* h = Header(handle);
    // An unknown handle fails without any device call.
    return h && waveOutWrite(handle_, h, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
}

bool WaveOutDevice::Done(int handle)
{
    WAVEHDR* h = Header(handle);
    // The system sets the flag on its own thread before the callback.
    return h && (static_cast<volatile DWORD&>(h->dwFlags) & WHDR_DONE) != 0;
}

std::uint32_t WaveOutDevice::SetVolume(std::uint32_t volume) { return waveOutSetVolume(handle_, volume); }

std::uint32_t WaveOutDevice::Volume()
{
    DWORD v = 0;
    waveOutGetVolume(handle_, &v);
    return v;
}

int WaveOutDevice::Pause() { return int(waveOutPause(handle_)); }
int WaveOutDevice::Restart() { return int(waveOutRestart(handle_)); }

std::uint32_t WaveOutDevice::PlaybackRate()
{
    DWORD rate = 0;
    waveOutGetPlaybackRate(handle_, &rate);
    return rate;
}

std::uint64_t WaveOutDevice::Position(std::uint32_t timeFormat)
{
    MMTIME time{};
    time.wType = timeFormat;
    waveOutGetPosition(handle_, &time, sizeof time);
    std::uint64_t value = 0;
    // The union's first 8 bytes are copied raw, so the caller reads the value by the time format
    // in wType.
    std::memcpy(&value, &time.u, sizeof value);
    return value;
}

int WaveOutDevice::Id()
{
    UINT id = 0;
    // Gives -1 when no device is open or the call fails.
    return waveOutGetID(handle_, &id) == MMSYSERR_NOERROR ? int(id) : -1;
}

int WaveOutDevice::Count() { return int(waveOutGetNumDevs()); }

std::string WaveOutDevice::Name(int device, bool ownDevice)
{
    UINT_PTR id = UINT_PTR(device);
    // ownDevice replaces the given number with the open device's id and gives an empty name when
    // nothing is open.
    if (ownDevice) {
        UINT own = 0;
        if (!handle_ || waveOutGetID(handle_, &own) != MMSYSERR_NOERROR)
            return {};
        id = own;
    }
    WAVEOUTCAPSA caps{};
    if (waveOutGetDevCapsA(id, &caps, sizeof caps) != MMSYSERR_NOERROR)
        return {};
    // strnlen bounds the name by the fixed field, so a name that fills it without a terminator is
    // still cut at its end.
    return std::string(caps.szPname, strnlen(caps.szPname, sizeof caps.szPname));
}
