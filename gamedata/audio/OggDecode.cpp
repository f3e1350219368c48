#include "OggDecode.h"

#include "WavFile.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The bytes as a seekable file for vorbisfile.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

std::size_t ReadMemory(void* to, std::size_t size, std::size_t count, void* source)
{
    auto* r = static_cast<MemoryReader*>(source);
    if (size == 0 || count == 0)
        return 0;
    const std::size_t items = std::min(count, (r->bytes.size() - r->at) / size);
    if (items)
        std::memcpy(to, r->bytes.data() + r->at, items * size);
    r->at += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* r = static_cast<MemoryReader*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = ogg_int64_t(r->at);
    else if (whence == SEEK_END)
        base = ogg_int64_t(r->bytes.size());
    else if (whence != SEEK_SET)
        return -1;
    // Both fit: the size is checked against LONG_MAX before the open.
    if (offset < -base || offset > ogg_int64_t(r->bytes.size()) - base)
        return -1;
    r->at = std::size_t(base + offset);
    return 0;
}

long TellMemory(void* source) { return long(static_cast<MemoryReader*>(source)->at); }

// An opened stream, cleared however the decode ends.
class VorbisFile {
public:
    explicit VorbisFile(MemoryReader& reader)
    {
        const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
        open_ = ov_open_callbacks(&reader, &file_, nullptr, 0, callbacks) == 0;
    }
    ~VorbisFile()
    {
        if (open_)
            ov_clear(&file_);
    }
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;
    [[nodiscard]] bool Open() const { return open_; }
    OggVorbis_File* operator->() { return &file_; }
    OggVorbis_File* Get() { return &file_; }

private:
    OggVorbis_File file_{};
    bool open_ = false;
};

OggDecoded Refused(OggError error) { return OggDecoded{error, {}}; }

} // namespace

OggDecoded DecodeOggToWav(std::span<const std::uint8_t> bytes, std::uint64_t maxSampleBytes)
{
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0)
        return Refused(OggError::NotVorbis);
    if (bytes.size() > std::size_t(LONG_MAX))
        return Refused(OggError::TooLong);
    // The WAV's data size is 32-bit.
    maxSampleBytes = std::min<std::uint64_t>(maxSampleBytes, 0xFFFFFFFFu - 64);
    MemoryReader reader{bytes};
    VorbisFile file(reader);
    if (!file.Open()) {
        // A first page that holds a Vorbis identification header says the stream is Vorbis.
        static constexpr std::uint8_t kVorbisId[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
        const auto firstPage = bytes.first(std::min<std::size_t>(bytes.size(), 64));
        const bool vorbis = std::search(firstPage.begin(), firstPage.end(), std::begin(kVorbisId),
                                        std::end(kVorbisId)) != firstPage.end();
        return Refused(vorbis ? OggError::Damaged : OggError::NotVorbis);
    }
    const vorbis_info* info = ov_info(file.Get(), -1);
    if (!info || info->channels <= 0 || info->channels > 0xFFFF || info->rate <= 0 || info->rate > INT_MAX)
        return Refused(OggError::Damaged);
    const int channels = info->channels;
    const long rate = info->rate;
    const std::uint64_t frameBytes = std::uint64_t(channels) * 2;
    for (int link = 0; link < ov_streams(file.Get()); ++link) {
        const vorbis_info* other = ov_info(file.Get(), link);
        if (!other || other->channels != channels || other->rate != rate)
            return Refused(OggError::MixedFormats);
    }
    // The length the pages claim: refused early when it is past the limit, a hint otherwise.
    const ogg_int64_t claimed = ov_pcm_total(file.Get(), -1);
    if (claimed > 0 && std::uint64_t(claimed) > maxSampleBytes / frameBytes)
        return Refused(OggError::TooLong);

    OggDecoded out;
    try {
        out.wav = PcmWavHeader(std::uint16_t(channels), std::uint32_t(rate), 16, 0);
        const std::size_t head = out.wav.size();
        // The claim is only a hint: a few kilobytes may claim a gigabyte. Vorbis packs PCM
        // some 5 to 30 times; past what the file's size plausibly gives, the buffer grows.
        if (claimed > 0)
            out.wav.reserve(head + std::size_t(std::min<std::uint64_t>(std::uint64_t(claimed) * frameBytes,
                                                                       std::uint64_t(bytes.size()) * 64)));
        char chunk[16384];
        for (;;) {
            int section = 0;
            const long got = ov_read(file.Get(), chunk, int(sizeof chunk), 0, 2, 1, &section);
            if (got == 0)
                break;
            if (got == OV_HOLE)
                continue;  // a gap in the data: the decoder resyncs on the next page
            if (got < 0)
                return Refused(OggError::Damaged);
            if (out.wav.size() - head + std::size_t(got) > maxSampleBytes)
                return Refused(OggError::TooLong);
            out.wav.insert(out.wav.end(), chunk, chunk + got);
        }
        const std::size_t size = out.wav.size() - head;
        if (size == 0)
            return Refused(OggError::Damaged);
        const std::vector<std::uint8_t> header =
            PcmWavHeader(std::uint16_t(channels), std::uint32_t(rate), 16, std::uint32_t(size));
        std::copy(header.begin(), header.end(), out.wav.begin());
    } catch (const std::bad_alloc&) {
        return Refused(OggError::TooLong);
    }
    return out;
}
