/*
 * Implements the plug-in reader's file side: opening with a change test, header parsing and
 * problem reporting, byte edits and range copies, record-list lookups, and a raw byte scan for
 * ARMA records. The file's bytes sit in a shared buffer that walk records may also hold.
 * ReplaceBytes therefore builds a new buffer instead of editing in place, and DropFile reuses the
 * old one only when the reader is its sole owner. Positions taken and returned are 1-based.
 */
#include "PluginReader.h"

#include "core/files/PathHelpers.h"

#include "PluginBytes.h"

#include "core/text/WideText.h"

#include <algorithm>
#include <cstring>


PluginReader gPluginReader;

// For example, "*Blank.esm" gives "Blank.esm". Every '*' is dropped, not only a leading one.
std::string RemoveAsterisks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '*')
            out += c;
    return out;
}

// The built-in letters are added first, so pairs added later by AddTypeLetter come after them in
// lookups.
PluginReader::PluginReader(PluginReaderHost* host)
    : host_(host), known_(KnownSubrecordSignatures()), accepted_(KnownSignatureSet())
{
    for (const TypeLetter& pair : RecordTypeLetters())
        AddTypeLetter(pair.type, pair.letter);
}

void PluginReader::SetHost(PluginReaderHost* host)
{
    host_ = host;
}

void PluginReader::AddTypeLetter(std::string_view type, std::string_view letter)
{
    typeLetters_.push_back({std::string(type), std::string(letter)});
}

std::span<const std::uint8_t> PluginReader::Bytes() const
{
    return file_ ? std::span<const std::uint8_t>(*file_) : std::span<const std::uint8_t>();
}

std::vector<std::uint8_t> PluginReader::GetBytes() const
{
    auto b = Bytes();
    return {b.begin(), b.end()};
}

// A use count of one means no record shares the buffer. Clearing it keeps its capacity for
// ReadWholeFile to reuse, while resetting leaves the old bytes with the records.
void PluginReader::DropFile()
{
    // Keep the buffer for the next file unless records of a walk still share it.
    if (file_ && file_.use_count() == 1)
        file_->clear();
    else
        file_.reset();
}

// Refused during a walk, which reads file_ and records_. Clearing path_ makes the next Open read
// the file again. header_, stamp_ and openResult_ are left for Open to set.
bool PluginReader::Reset()
{
    if (walking_.on)
        return false;
    DropFile();
    path_.clear();
    records_.clear();
    pluginStringsFile_.clear();
    pluginStringsArchive_.clear();
    scanState_ = 0;
    modified_ = false;
    return true;
}

std::int64_t PluginReader::Open(std::string& path)
{
    // Done before the busy check, so the caller's text loses its asterisks even when the call is
    // refused.
    path = RemoveAsterisks(path);
    if (walking_.on)
        return kPluginReaderBusy;
    PluginReaderHost& host = Host();
    FileStamp now = host.StatFile(path);
    // A file that was read but failed to parse keeps the stamp set below. Asking again while it is
    // unchanged gives 0 without reading it again.
    if (now.exists && path == path_ && now == stamp_)
        return openResult_;
    Reset();
    path_ = path;
    openResult_ = 0;
    stamp_ = FileStamp{};  // a failed read is tried again next time
    // Callers copy the header whatever Open answers: a file that could not be read must
    // not pass for the previous one.
    header_ = PluginHeader{};
    if (!now.exists)
        return 0;
    if (!file_)
        file_ = std::make_shared<ByteBuffer>();
    // An empty file is treated like a failed read.
    if (!host.ReadWholeFile(path, *file_) || file_->empty()) {
        DropFile();
        return 0;
    }
    stamp_ = now;
    // Set from the raw bytes before parsing, so it can stay true for a file whose header is then
    // refused.
    isHeaderRecord_ = file_->size() >= 4 && LoadU32(file_->data()) == SignatureOf("TES4");
    // The suffix carries the file name and ends every problem message for this file.
    problemText_ = "\r\n\r\n\xce\xca\xcc\xe2\xb2\xe5\xbc\xfe\xa3\xba " + FileNameOfPath(path_) + " ";
    HeaderParse parse = ParsePluginHeader(*file_);
    if (parse.status != HeaderStatus::Ok) {
        // Not a plug-in, or its header is cut short: nothing of it, nor of the previous file, stays.
        DropFile();
        return 0;
    }
    header_ = std::move(parse.header);
    shortHeaders_ = parse.shortRecordHeaders;
    if (!parse.problems.empty()) {
        // One box per file: a header full of unknown subrecords must not flood the user.
        const HeaderProblem& p = parse.problems.front();
        // The signature is unpacked low byte first, so its hex text shows the four bytes in file
        // order.
        const std::uint8_t sig[4] = {std::uint8_t(p.signature), std::uint8_t(p.signature >> 8),
                                     std::uint8_t(p.signature >> 16), std::uint8_t(p.signature >> 24)};
        // p.empty picks one of two message prefixes. The subrecord's size and problemText_ follow.
        std::string text = std::string(p.empty ? "\xd2\xbb\xb8\xf6\xbf\xd5\xbd\xda\xa3\xba"
                                               : "\xd2\xbb\xb8\xf6\xce\xb4\xd6\xaa\xbd\xda\xa3\xba") +
                           BytesToHexText(sig, "", 1) + " | \xb4\xf3\xd0\xa1\xa3\xba" + std::to_string(p.size) +
                           problemText_;
        host.ShowHeaderProblem(text);
    }
    PluginCache scratch;
    std::vector<std::string> types;
    // A types-only walk with a throwaway cache yields the group labels that fill the header's type
    // fields.
    FindRecords("", types, true, scratch, false);
    FillGroupTypes(header_, types);
    openResult_ = FileLength();
    return openResult_;
}

// For types {"BOOK","XXXX"} with BOOK→"B", this gives typeLetters "B" and recordTypes "BOOK|XXXX".
// Each trailing "|" is removed, and repeated labels are listed again.
void PluginReader::FillGroupTypes(PluginHeader& header, const std::vector<std::string>& types) const
{
    header.typeLetters.clear();
    header.recordTypes.clear();
    for (const std::string& type : types) {
        auto letter = std::find_if(typeLetters_.begin(), typeLetters_.end(),
                                   [&](const TypeLetter& p) { return p.type == type; });
        if (letter != typeLetters_.end())
            header.typeLetters += letter->letter + "|";
        header.recordTypes += type + "|";
    }
    if (!header.typeLetters.empty())
        header.typeLetters.pop_back();
    if (!header.recordTypes.empty())
        header.recordTypes.pop_back();
}

// The header is copied even when no file is open. The answer is true only when bytes are held.
bool PluginReader::GetHeader(PluginHeader& out) const
{
    out = header_;
    return !Bytes().empty();
}

void PluginReader::ReplaceBytes(std::int64_t position, std::int64_t length, std::span<const std::uint8_t> bytes)
{
    auto b = Bytes();
    auto copy = std::make_shared<ByteBuffer>(b.begin(), b.end());
    // Out-of-range arguments are clamped: position 0 or less edits at the start, past the end
    // appends, and a length running past the end removes up to the end. On "ABCDEF", position 2
    // and length 3 remove "BCD" before inserting.
    auto from = std::clamp<std::int64_t>(position - 1, 0, std::int64_t(copy->size()));
    auto count = std::clamp<std::int64_t>(length, 0, std::int64_t(copy->size()) - from);
    copy->erase(copy->begin() + from, copy->begin() + from + count);
    copy->insert(copy->begin() + from, bytes.begin(), bytes.end());
    file_ = std::move(copy);  // records that shared the old bytes keep them
    modified_ = true;
}

std::vector<std::uint8_t> PluginReader::GetBytesRange(std::int64_t position, std::int64_t length) const
{
    auto b = Bytes();
    // For a 10-byte file, position 8 with length 5 gives bytes 8 to 10, three in all.
    if (position < 1 || position > std::int64_t(b.size()) || length <= 0)
        return {};
    auto count = std::min<std::int64_t>(length, std::int64_t(b.size()) - (position - 1));
    auto first = b.begin() + (position - 1);
    return {first, first + count};
}

std::int32_t PluginReader::CollectRecordsOfType(std::string_view type, bool collect,
                                                std::vector<PluginRecord>& out) const
{
    // With collect false nothing is added. The count returned is out's whole size, including
    // anything it held before.
    if (collect)
        for (std::size_t i = 0; i < records_.size(); ++i)
            if (records_[i].Type() == type)
                out.push_back(records_[i]);
    return std::int32_t(out.size());
}

std::int32_t PluginReader::GetRecordByFormId(std::uint32_t formId, PluginRecord& out) const
{
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i].GetFormId() == formId) {
            out = records_[i];
            // A 1-based index, the one GetRecord takes. 0 means no record has that form id.
            return std::int32_t(i + 1);
        }
    return 0;
}

bool PluginReader::ReadArmorAddon(std::uint32_t formId, ArmorAddonInfo& out) const
{
    auto b = Bytes();
    const std::string_view hay(reinterpret_cast<const char*>(b.data()), b.size());
    const auto n = std::int64_t(b.size());
    std::size_t from = 0;
    for (;;) {
        // A plain search of the whole file for the four bytes, not a walk of its groups, so hits
        // are tried in file order.
        std::size_t found = hay.find("ARMA", from);
        if (found == std::string_view::npos)
            return false;
        const auto a = std::int64_t(found) + 1;  // 1-based, as the positions below
        // A hit needs more than 17 bytes after it to hold the size and form id. Otherwise the
        // search moves on by 4.
        if (a + 16 >= n) {
            from = found + 4;
            continue;
        }
        std::uint32_t id = LoadU32(b.data() + found + 12);
        std::uint32_t size = LoadU32(b.data() + found + 4);
        if (id != formId || size == 0) {
            // A matching id with size 0 skips 8 bytes, any other miss skips 4.
            from = found + (id == formId ? 8 : 4);
            continue;
        }
        ArmorAddonInfo info;
        info.formId = id;
        // Taken as a 24-byte record header; compressed data is used as stored.
        const std::int64_t dataAt = std::min<std::int64_t>(a - 1 + 24, n);
        auto data = b.subspan(std::size_t(dataAt), std::size_t(std::min<std::int64_t>(size, n - dataAt)));
        const auto len = std::int64_t(data.size());
        std::int64_t k = 0;  // 0-based
        // Stops once fewer than 16 bytes remain from k, so a short trailing subrecord is not read.
        while (k + 15 < len) {
            const std::uint32_t s = LoadU32(data.data() + k);
            std::string* text = s == SignatureOf("EDID")   ? &info.editorId
                                : s == SignatureOf("MOD2") ? &info.mod2
                                : s == SignatureOf("MOD3") ? &info.mod3
                                : s == SignatureOf("MOD4") ? &info.mod4
                                : s == SignatureOf("MOD5") ? &info.mod5
                                                           : nullptr;
            if (text) {
                // The text starts after the 6-byte subrecord head and runs to the next zero byte,
                // ignoring the stated size. "Foo\0" at k 0 sets the text to "Foo" and k to 10.
                k += 6;
                auto start = data.begin() + k;
                auto end = std::find(start, data.end(), std::uint8_t(0));
                text->assign(start, end);
                k += (end - start) + 1;
            } else if (s == SignatureOf("BOD2") || s == SignatureOf("DNAM") || s == SignatureOf("MO2T") ||
                       s == SignatureOf("MO3T") || s == SignatureOf("MO4T") || s == SignatureOf("MO5T")) {
                // Known non-text subrecords are skipped whole: the 6-byte head plus their 16-bit
                // size.
                k += 6 + LoadU16(data.data() + k + 4);
            } else {
                // Any other byte is stepped over one at a time until a known signature lines up.
                ++k;
            }
        }
        // The first record with the id ends the search, even if its data held none of the fields.
        out = std::move(info);
        return true;
    }
}
