/*
 * Decodes WAV, Ogg and MP3 bytes into 16-bit PCM WAV bytes and encodes such PCM as MP3, picking
 * the reader from each file's leading bytes. Compressed WAV data and MP3 go through the system ACM
 * codecs via AcmStream, which feeds a stream chunk by chunk. AudioConverter keeps a chosen output
 * format name; it may only be "PCM" or a format-tag name the installed ACM drivers list, and
 * ConvertToMemory and Convert use it to read a file and produce that format.
 */
#include "AudioConverter.h"

#include "WaveOutDevice.h"

#include "core/files/FileIo.h"
#include "gamedata/audio/Mp3Frame.h"
#include "gamedata/audio/OggDecode.h"
#include "gamedata/audio/WavFile.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <algorithm>
#include <cstring>

namespace {

// Output format names; kMp3 must equal the ACM format-tag text exactly, since SelectOutputFormat
// accepts only listed names.
constexpr char kPcm[] = "PCM";
constexpr char kMp3[] = "MPEG Layer-3";

// 16-bit PCM with channels * 2 bytes per frame; stereo at 44,100 Hz gives blocks of 4 and 176,400
// bytes per second.
WAVEFORMATEX Pcm16(int channels, std::uint32_t rate)
{
    WAVEFORMATEX w{};
    w.wFormatTag = WAVE_FORMAT_PCM;
    w.nChannels = WORD(channels);
    w.nSamplesPerSec = rate;
    w.wBitsPerSample = 16;
    w.nBlockAlign = WORD(channels * 2);
    w.nAvgBytesPerSec = rate * w.nBlockAlign;
    return w;
}

// Owns one ACM conversion stream; when the open fails the handle stays null, and every user checks
// operator bool before Run.
class AcmStream {
public:
    AcmStream(const WAVEFORMATEX* from, const WAVEFORMATEX* to)
    {
        // The non-realtime flag lets codecs that cannot keep up in real time still open; the
        // formats are cast because the call takes non-const pointers.
        if (acmStreamOpen(&stream_, nullptr, const_cast<WAVEFORMATEX*>(from), const_cast<WAVEFORMATEX*>(to), nullptr,
                          0, 0, ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR)
            stream_ = nullptr;
    }
    ~AcmStream()
    {
        if (stream_)
            acmStreamClose(stream_, 0);
    }
    AcmStream(const AcmStream&) = delete;
    AcmStream& operator=(const AcmStream&) = delete;
    explicit operator bool() const { return stream_ != nullptr; }

    // Converts the whole input; nothing when the codec fails.
    std::optional<std::vector<std::uint8_t>> Run(std::span<const std::uint8_t> input, std::size_t chunk)
    {
        std::vector<std::uint8_t> out;
        std::vector<std::uint8_t> in(chunk);
        std::size_t at = 0;
        std::size_t carried = 0;  // input bytes the codec left for the next call
        for (;;) {
            // Tops the buffer up to chunk bytes after the bytes left over from the last call. With
            // chunk 65536, a 100,000-byte input and 536 bytes left over, the second pass takes
            // 34,464 bytes and is the last.
            const std::size_t take = std::min(chunk - carried, input.size() - at);
            std::memcpy(in.data() + carried, input.data() + at, take);
            at += take;
            const DWORD inSize = DWORD(carried + take);
            const bool last = at >= input.size();
            DWORD outSize = 0;
            if (acmStreamSize(stream_, std::max<DWORD>(inSize, 1), &outSize, ACM_STREAMSIZEF_SOURCE) !=
                MMSYSERR_NOERROR)
                return std::nullopt;
            // The destination gets the codec's size estimate plus 64 KiB of headroom, so a codec
            // that gives more than its estimate still fits.
            std::vector<std::uint8_t> buffer(std::max<DWORD>(outSize, 1) + 65536);
            ACMSTREAMHEADER h{};
            h.cbStruct = sizeof h;
            h.pbSrc = in.data();
            h.cbSrcLength = inSize;
            h.pbDst = buffer.data();
            h.cbDstLength = DWORD(buffer.size());
            if (acmStreamPrepareHeader(stream_, &h, 0) != MMSYSERR_NOERROR)
                return std::nullopt;
            // Only the last chunk is converted with the end flag, so the codec flushes what it
            // holds; before that, block alignment lets it leave partial blocks for the next call.
            const MMRESULT r = acmStreamConvert(stream_, &h, last ? ACM_STREAMCONVERTF_END : ACM_STREAMCONVERTF_BLOCKALIGN);
            const DWORD used = h.cbSrcLengthUsed;
            const DWORD made = h.cbDstLengthUsed;
            // The lengths are set back to the prepared sizes before unprepare, because ACM checks
            // them against the prepared header.
            h.cbSrcLength = inSize;
            h.cbDstLength = DWORD(buffer.size());
            acmStreamUnprepareHeader(stream_, &h, 0);
            if (r != MMSYSERR_NOERROR)
                return std::nullopt;
            out.insert(out.end(), buffer.begin(), buffer.begin() + made);
            // Unused input is moved to the front of the buffer and sent again with the next chunk.
            carried = inSize - std::min(used, inSize);
            if (carried)
                std::memmove(in.data(), in.data() + used, carried);
            // On the last chunk, the loop stops once everything is used or the codec takes nothing
            // more; any trailing partial block is dropped.
            if (last && (carried == 0 || used == 0))
                break;
            if (!last && used == 0 && carried == chunk)
                return std::nullopt;  // the codec takes nothing: it would never end
        }
        return out;
    }

private:
    HACMSTREAM stream_ = nullptr;
};

MusicDecode Failed(MusicError error) { return MusicDecode{error, {}}; }

MusicDecode DecodeWav(std::span<const std::uint8_t> bytes)
{
    const WavParse p = ParseWav(bytes);
    if (!p.Ok())
        return Failed(MusicError::Damaged);
    if (IsPcmFormat(p.format))
        return MusicDecode{MusicError::None, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
    const std::vector<std::uint8_t> from = WaveFormatBytes(p.format);
    WAVEFORMATEX to = Pcm16(p.format.channels, p.format.samplesPerSecond);
    AcmStream stream(reinterpret_cast<const WAVEFORMATEX*>(from.data()), &to);
    if (!stream)
        return Failed(MusicError::NoCodec);
    const std::size_t block = p.format.blockAlign;
    // Chunks are a whole number of blocks near 64 KiB: a block of 2,048 gives 65,536, a block of
    // 3,000 gives 63,000, and a block larger than 64 KiB becomes the chunk itself.
    auto pcm = stream.Run(bytes.subspan(p.dataOffset, p.dataSize), std::max<std::size_t>(block, 65536 / block * block));
    if (!pcm)
        return Failed(MusicError::Damaged);
    return MusicDecode{MusicError::None, MakePcmWav(to.nChannels, to.nSamplesPerSec, 16, *pcm)};
}

// PCM samples of 8 (unsigned), 16, 24 or 32 bits as 16-bit ones: the top 16 bits of each.
std::vector<std::uint8_t> RescalePcm(std::span<const std::uint8_t> data, int bits)
{
    // Samples are little-endian, so the top 16 bits are the last two bytes of each sample: 24-bit
    // 11 22 33 gives 22 33. A trailing partial sample is dropped.
    const std::size_t width = std::size_t(bits / 8);
    std::vector<std::uint8_t> out;
    out.reserve(data.size() / width * 2);
    for (std::size_t at = 0; at + width <= data.size(); at += width) {
        if (width == 1) {
            out.push_back(0);
            // Unsigned 8-bit samples are flipped to signed and placed in the high byte, so 0xFF
            // becomes 0x7F00.
            out.push_back(std::uint8_t(data[at] ^ 0x80));
        } else {
            out.push_back(data[at + width - 2]);
            out.push_back(data[at + width - 1]);
        }
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> DecodeMp3(std::span<const std::uint8_t> bytes)
{
    const auto frame = FindMp3Frame(bytes);
    if (!frame)
        return std::nullopt;
    std::size_t start = frame->offset;
    if (frame->infoFrame)  // it carries no sound; a decoder would give a frame of silence
        start += frame->frameBytes + ((bytes[start + 2] >> 1) & 1);
    MPEGLAYER3WAVEFORMAT mp3{};
    mp3.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    mp3.wfx.nChannels = WORD(frame->channels);
    mp3.wfx.nSamplesPerSec = frame->sampleRate;
    mp3.wfx.nAvgBytesPerSec = frame->bitrate / 8;
    mp3.wfx.nBlockAlign = 1;
    mp3.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    mp3.wID = MPEGLAYER3_ID_MPEG;
    // All MP3 settings are taken from the first frame found; nBlockSize is that frame's length.
    mp3.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    mp3.nBlockSize = WORD(frame->frameBytes);
    mp3.nFramesPerBlock = 1;
    mp3.nCodecDelay = 0;
    WAVEFORMATEX pcm = Pcm16(frame->channels, frame->sampleRate);
    AcmStream stream(&mp3.wfx, &pcm);
    if (!stream || start >= bytes.size())
        return std::nullopt;
    auto out = stream.Run(bytes.subspan(start), 65536);
    if (!out || out->empty())
        return std::nullopt;
    // Trims the output to whole sample frames, for example a multiple of 4 bytes for stereo.
    out->resize(out->size() / pcm.nBlockAlign * pcm.nBlockAlign);
    return MakePcmWav(pcm.nChannels, pcm.nSamplesPerSec, 16, *out);
}

BOOL CALLBACK CollectFormatTag(HACMDRIVERID, LPACMFORMATTAGDETAILSW details, DWORD_PTR names, DWORD)
{
    auto* list = reinterpret_cast<std::vector<std::string>*>(names);
    // Three UTF-8 bytes per UTF-16 unit is the most one unit can need.
    char name[ACMFORMATTAGDETAILS_FORMATTAG_CHARS * 3]{};
    WideCharToMultiByte(CP_UTF8, 0, details->szFormatTag, -1, name, int(sizeof name), nullptr, nullptr);
    // Empty names and names already listed are skipped; returning TRUE keeps the enumeration
    // going.
    if (name[0] && std::find(list->begin(), list->end(), name) == list->end())
        list->push_back(name);
    return TRUE;
}

} // namespace

MusicDecode DecodeMusicToPcmWav(std::span<const std::uint8_t> bytes)
{
    // The ASF header object's GUID, which starts every WMA file.
    static constexpr std::uint8_t kAsf[] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11};
    const auto startsWith = [&](const void* tag, std::size_t n) {
        return bytes.size() >= n && std::memcmp(bytes.data(), tag, n) == 0;
    };
    // The format is chosen from leading bytes in this order: RIFF/WAVE, OggS, the ASF GUID, and
    // last any MP3 frame found in the bytes.
    if (bytes.empty())
        return Failed(MusicError::Unreadable);
    if (startsWith("RIFF", 4) && bytes.size() >= 12 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
        return DecodeWav(bytes);
    if (startsWith("OggS", 4)) {
        static constexpr MusicError kOggErrors[] = {MusicError::None, MusicError::NotVorbis, MusicError::Damaged,
                                                    MusicError::TooLong, MusicError::MixedFormats};
        OggDecoded ogg = DecodeOggToWav(bytes);
        // The table is indexed by int(ogg.error), so its entries must stay in the order of that
        // error's values.
        return MusicDecode{kOggErrors[int(ogg.error)], std::move(ogg.wav)};
    }
    if (startsWith(kAsf, sizeof kAsf))
        return Failed(MusicError::WmaNotRead);
    // Bytes with no recognizable MP3 frame are reported as not sound rather than as damaged.
    if (!FindMp3Frame(bytes))
        return Failed(MusicError::NotSound);
    auto mp3 = DecodeMp3(bytes);
    if (!mp3)
        return Failed(MusicError::Damaged);
    return MusicDecode{MusicError::None, std::move(*mp3)};
}

MusicDecode ToPcm16Wav(std::span<const std::uint8_t> wav)
{
    const WavParse p = ParseWav(wav);
    if (!p.Ok())
        return Failed(MusicError::Damaged);
    // Compressed WAV data is decoded to 16-bit PCM through ACM.
    if (!IsPcmFormat(p.format))
        return DecodeWav(wav);
    const int bits = p.format.bitsPerSample;
    // Plain 16-bit PCM is returned as is. 16-bit data under another PCM tag goes through
    // RescalePcm, which copies the samples and rewraps them in a plain PCM header.
    if (bits == 16 && p.format.formatTag == WAVE_FORMAT_PCM)
        return MusicDecode{MusicError::None, std::vector<std::uint8_t>(wav.begin(), wav.end())};
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Failed(MusicError::NoCodec);
    return MusicDecode{MusicError::None, MakePcmWav(p.format.channels, p.format.samplesPerSecond, 16,
                                                    RescalePcm(wav.subspan(p.dataOffset, p.dataSize), bits))};
}

std::optional<std::vector<std::uint8_t>> EncodePcmWavToMp3(std::span<const std::uint8_t> wav)
{
    const WavParse p = ParseWav(wav);
    if (!p.Ok() || p.format.formatTag != WAVE_FORMAT_PCM || p.format.bitsPerSample != 16)
        return std::nullopt;
    WAVEFORMATEX pcm = Pcm16(p.format.channels, p.format.samplesPerSecond);
    MPEGLAYER3WAVEFORMAT mp3{};
    mp3.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    mp3.wfx.nChannels = pcm.nChannels;
    mp3.wfx.nSamplesPerSec = pcm.nSamplesPerSec;
    // The output is encoded at 128 kbit/s.
    mp3.wfx.nAvgBytesPerSec = 128000 / 8;
    mp3.wfx.nBlockAlign = 1;
    mp3.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    mp3.wID = MPEGLAYER3_ID_MPEG;
    mp3.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    // Frame length of 144 * bitrate / rate bytes without padding: at 44,100 Hz that is 18,432,000
    // / 44,100, truncated to 417.
    mp3.nBlockSize = WORD(144 * 128000 / std::max<DWORD>(pcm.nSamplesPerSec, 1));
    mp3.nFramesPerBlock = 1;
    AcmStream stream(&pcm, &mp3.wfx);
    if (!stream)
        return std::nullopt;
    // Chunks are whole PCM frames near 64 KiB; stereo 16-bit gives 65,536.
    auto out = stream.Run(wav.subspan(p.dataOffset, p.dataSize), 65536 / pcm.nBlockAlign * pcm.nBlockAlign);
    if (!out || out->empty())
        return std::nullopt;
    return out;
}

AudioConverter::AudioConverter() = default;

std::vector<std::string> AudioConverter::OutputFormats() const
{
    // "PCM" comes first and is always offered, since it needs no codec; the duplicate check keeps
    // ACM's own "PCM" tag from appearing twice.
    std::vector<std::string> names = {kPcm};
    ACMFORMATTAGDETAILSW details{};
    details.cbStruct = sizeof details;
    acmFormatTagEnumW(nullptr, &details, CollectFormatTag, DWORD_PTR(&names), 0);
    return names;
}

bool AudioConverter::SelectOutputFormat(std::string_view name)
{
    // The installed formats are listed again on each call. An unknown name returns false and keeps
    // the earlier choice.
    const auto names = OutputFormats();
    if (std::find(names.begin(), names.end(), name) == names.end())
        return false;
    format_ = std::string(name);
    return true;
}

MusicDecode AudioConverter::ConvertToMemory(const WideText& source)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytesWide(source);
    // An empty file is treated the same as one that cannot be read.
    if (bytes.empty())
        return Failed(MusicError::Unreadable);
    if (format_ == kPcm) {
        MusicDecode out = DecodeMusicToPcmWav(bytes);
        // A decode that reports success but gives no bytes counts as damaged.
        if (out.Ok() && out.wav.empty())
            return Failed(MusicError::Damaged);
        return out;
    }
    if (format_ != kMp3)
        return Failed(MusicError::NoEncoder);
    // MP3 output first brings any readable WAV to 16-bit PCM. The input must be a WAV file, since
    // ToPcm16Wav parses only WAV, and its error is passed on unchanged.
    MusicDecode pcm = ToPcm16Wav(bytes);
    if (!pcm.Ok())
        return pcm;
    auto mp3 = EncodePcmWavToMp3(pcm.wav);
    if (!mp3 || mp3->empty())
        return Failed(MusicError::NoEncoder);
    return MusicDecode{MusicError::None, std::move(*mp3)};
}

bool AudioConverter::Convert(const WideText& source, const WideText& target, MusicError* why)
{
    const MusicDecode out = ConvertToMemory(source);
    // why is set even on success, in which case it holds the no-error value; a failed write leaves
    // it as no error.
    if (why)
        *why = out.error;
    // The target is written only after a successful conversion, and atomically, so a failure never
    // leaves a partial file.
    return out.Ok() && WriteFileBytesAtomic(target, out.wav);
}
