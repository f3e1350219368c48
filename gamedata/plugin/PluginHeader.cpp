/*
 * Reads a plug-in's TES4 header record. The signature is checked first, then the fixed fields. A
 * HEDR signature at offset 20 means 20-byte record headers, otherwise they are 24 bytes. Then the
 * header's subrecords are walked into a PluginHeader, and unknown signatures are collected as
 * problems. The status stays NotPlugin without the signature, Truncated until the data is known to
 * fit, and Ok only after the walk.
 */
#include "PluginHeader.h"

#include "PluginBytes.h"
#include "RecordSignatures.h"

#include <algorithm>
#include <optional>


namespace {

// Stops at the first zero byte. A span without one is taken whole.
std::string TextUpToZero(std::span<const std::uint8_t> data)
{
    auto end = std::find(data.begin(), data.end(), std::uint8_t(0));
    return std::string(data.begin(), end);
}

void ParseHeaderSubrecords(std::span<const std::uint8_t> data, HeaderParse& out)
{
    PluginHeader& h = out.header;
    std::size_t pos = 0;
    // "XXXX" holds the size of the next subrecord when its u16 size field cannot (a large "ONAM").
    std::optional<std::uint32_t> announced;
    // Signature and size need six bytes; a shorter tail is not a subrecord.
    while (data.size() - pos >= 6) {
        std::uint32_t sig = LoadU32(data.data() + pos);
        // A size announced by the XXXX just before this subrecord replaces its own u16 field.
        const std::uint64_t size = announced ? *announced : LoadU16(data.data() + pos + 4);
        const bool sized = announced.has_value();
        // An announcement covers only the one subrecord that follows it.
        announced.reset();
        std::size_t at = pos + 6;
        std::size_t left = data.size() - at;
        // An ONAM of size 0 with no XXXX before it takes every remaining byte, later subrecords
        // included, and ends the walk.
        if (sig == SignatureOf("ONAM") && size == 0 && !sized) {
            h.onam.assign(data.begin() + std::ptrdiff_t(at), data.end());
            return;
        }
        // For example, INTV with size 2 followed by the bytes 5 0 1 0 reads 0x00010005. The walk
        // then goes on four bytes after the data start, not two.
        if ((sig == SignatureOf("INTV") || sig == SignatureOf("INCC")) && !sized) {
            // The first four data bytes, whatever the size field says.
            if (left < 4)
                return;
            (sig == SignatureOf("INTV") ? h.intv : h.incc) = LoadU32(data.data() + at);
            pos = at + 4;
            continue;
        }
        if (size > left)
            return;  // runs past the header data: the rest is not read
        // The subspan is in range because size was checked against left just above.
        auto body = data.subspan(at, std::size_t(size));
        switch (sig) {
        case SignatureOf("HEDR"): h.hedr.assign(body.begin(), body.end()); break;
        case SignatureOf("CNAM"): h.author = TextUpToZero(body); break;
        case SignatureOf("SNAM"): h.description = TextUpToZero(body); break;
        // Masters are appended in file order, each ending in CRLF.
        case SignatureOf("MAST"): h.masters += TextUpToZero(body) + "\r\n"; break;
        case SignatureOf("ONAM"): h.onam.assign(body.begin(), body.end()); break;
        // Only reached when XXXX sized the subrecord, because unsized INTV and INCC are handled
        // above.
        case SignatureOf("INTV"): h.intv = plugin_bytes::U32At(body, 0); break;
        case SignatureOf("INCC"): h.incc = plugin_bytes::U32At(body, 0); break;
        case SignatureOf("XXXX"):
            // An XXXX shorter than four bytes announces nothing.
            if (size >= 4)
                announced = LoadU32(body.data());
            break;
        // Known signatures whose contents are not kept, skipped without a problem entry.
        case SignatureOf("DATA"):
        case SignatureOf("OFST"):
        case SignatureOf("DELE"):
        case SignatureOf("TNAM"): break;
        // empty is set when the signature's low byte is 0, as for the signature "\0ABC".
        default: out.problems.push_back({sig, std::uint32_t(size), (sig & 0xFF) == 0}); break;
        }
        // Moves past the data using the size in force, announced or not.
        pos = at + std::size_t(size);
    }
}

} // namespace

HeaderParse ParsePluginHeader(std::span<const std::uint8_t> file)
{
    HeaderParse out;
    // Anything not starting with TES4 stays NotPlugin with an empty header.
    if (file.size() < 4 || LoadU32(file.data()) != SignatureOf("TES4"))
        return out;
    out.status = HeaderStatus::Truncated;
    if (file.size() < 24)
        return out;  // too short for either record header with data behind it
    PluginHeader& h = out.header;
    h.dataSize = LoadU32(file.data() + 4);
    h.flags = LoadU32(file.data() + 8);
    h.formId = LoadU32(file.data() + 12);
    h.versionControl = LoadU32(file.data() + 16);
    // Offset 20 holds HEDR only when the record header ends there, that is in 20-byte headers.
    out.shortRecordHeaders = LoadU32(file.data() + 20) == SignatureOf("HEDR");
    std::size_t dataStart = RecordHeaderSize(out.shortRecordHeaders);
    // Only 24-byte headers have a word at offset 20 that is not the first subrecord.
    if (!out.shortRecordHeaders)
        h.extraWord = LoadU32(file.data() + 20);
    // If the data runs past the file, the result stays Truncated, but the fixed fields above are
    // already filled in.
    if (!plugin_bytes::HasBytes(file, dataStart, h.dataSize))
        return out;
    ParseHeaderSubrecords(file.subspan(dataStart, h.dataSize), out);
    out.status = HeaderStatus::Ok;
    return out;
}
