// The group and record walk of PluginReader: finds a plug-in's groups, reads the records of
// the wanted ones (inflating compressed data) and hands them to the plug-in's cache.
//
// The walks search the bytes for group and record signatures rather than following the
// structure strictly, and step one byte on where nothing fits. Every size is checked
// against the bytes of the range it lies in: a record, subrecord or group never reads past
// its parent, and every step moves forward.
#include "PluginReader.h"

#include "core/text/WideText.h"
#include "gamedata/archive/PackedBlock.h"
#include "PluginBytes.h"

#include "core/text/WideText.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>


namespace {

constexpr std::uint32_t kGrup = SignatureOf("GRUP");
constexpr std::uint32_t kXxxx = SignatureOf("XXXX");
constexpr std::uint32_t kNvnm = SignatureOf("NVNM");
constexpr std::uint32_t kAchr = SignatureOf("ACHR");
constexpr std::uint32_t kCell = SignatureOf("CELL");
// Real plug-ins nest groups about five deep; deeper ones are skipped, not followed.
constexpr int kMaxGroupDepth = 32;
// Questions about unknown subrecord signatures per walk; unanswered ones reject their records.
constexpr int kMaxQuestionsPerWalk = 8;
// Progress is shown every ten records, and at least every MiB of bytes stepped over.
constexpr std::int64_t kProgressBytes = 1 << 20;
// Compressed records of a group are inflated into shared blocks (or one of their own when
// larger); the blocks of a walk double from the first size to the last, so a plug-in with a
// few small compressed records does not pay for a megabyte.
constexpr std::size_t kFirstInflateBlockBytes = 4 << 10;
constexpr std::size_t kInflateBlockBytes = 1 << 20;

// 0-based index of the next occurrence of the four bytes at or after from, or npos.
std::size_t FindSignature(std::span<const std::uint8_t> bytes, std::size_t from, std::uint32_t signature)
{
    if (from >= bytes.size())
        return std::string_view::npos;
    std::string_view hay(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string needle = SignatureText(signature);
    return hay.find(needle, from);
}

} // namespace

class PluginReader::WalkGuard {
public:
    explicit WalkGuard(PluginReader& reader) : reader_(reader), bytes_(reader.file_) { reader_.walking_.on = true; }
    ~WalkGuard() { reader_.walking_.on = false; }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

    [[nodiscard]] std::span<const std::uint8_t> Bytes() const
    {
        return bytes_ ? std::span<const std::uint8_t>(*bytes_) : std::span<const std::uint8_t>();
    }
    [[nodiscard]] const SharedBytes& Shared() const { return bytes_; }

private:
    PluginReader& reader_;
    SharedBytes bytes_;  // what the walk reads, whatever a message it lets run does to the reader
};

struct PluginReader::Source {
    Source(std::span<const std::uint8_t> whole, SharedBytes shared, std::uint32_t headerSize, std::uint64_t at = 0)
        : file(whole), block(std::move(shared)), base(at), arena(new RecordArena)
    {
        arena->block = block ? block->data() : nullptr;  // no file open: nothing is read
        arena->base = base;
        arena->headerSize = headerSize;
        arena->owners.push_back(block);
    }
    // The byte at the 1-based file position pos, in the bytes records share.
    const std::uint8_t* Shared(std::int64_t pos) const { return block->data() + (std::uint64_t(pos - 1) - base); }

    std::span<const std::uint8_t> file;  // the whole file
    SharedBytes block;                   // the bytes that records share: file[base, base + block->size())
    std::uint64_t base = 0;
    ArenaRef arena;                      // what the records read share
};

std::string FormatHexText(std::uint64_t value, bool zeroPad, std::int32_t width)
{
    return FormatFormIdHex(value, {}, zeroPad ? width : 0);
}

bool PluginReader::Log(std::string_view text, std::uint32_t colour)
{
    return Host().WriteScanLog(text, colour);
}

bool PluginReader::LogDamage(std::string_view kind, std::uint32_t signature, std::int64_t pos, std::string_view what)
{
    // Inside a group's "Enter ->" line the damage starts a line of its own.
    std::string line = std::exchange(logLineOpen_, false) ? "\r\n> Damaged : " : "> Damaged : ";
    line += kind;
    if (signature != 0)
        line += " " + SignatureText(signature);
    line += " at 0x" + FormatFormIdHex(std::uint64_t(pos - 1)) + ", " + std::string(what) + "\r\n";
    return Log(line, kLogRed);
}

bool PluginReader::Progress(std::int64_t start, std::int64_t q, std::int64_t length, std::uint32_t label,
                            std::int32_t count, std::uint32_t colour)
{
    std::string labelText = SignatureText(label);
    return Host().ShowProgress({start, q, length, FileLength(), labelText, count, colour});
}

std::int32_t PluginReader::FindRecords(const std::string& typeList, std::vector<std::string>& outTypes,
                                       bool typesOnly, PluginCache& cache, bool scan)
{
    if (walking_.on)
        return kPluginReaderBusy;
    if (scanState_ == 2 && typeList == lastTypeList_)
        return RecordCount();
    WalkGuard guard(*this);  // the log writes below may let messages run too
    records_.clear();
    lastTypeList_ = typeList;
    std::vector<std::string> wanted = SplitText(typeList, "|");
    bool wildcard = wanted.size() == 1 && wanted[0] == "*";
    if (!typesOnly) {
        if (!scan)
            return 0;
        if (Log("\r\n> File : " + path_ + "\r\n", kLogBlack))
            return 0;
        if (!cache.IsLoaded())
            OpenCache(cache);
    }
    questionsLeft_ = kMaxQuestionsPerWalk;
    logLineOpen_ = false;
    std::span<const std::uint8_t> bytes = guard.Bytes();
    const std::int64_t n = std::int64_t(bytes.size());
    std::int64_t t = 1;
    while (t >= 1 && t < n) {
        std::size_t found = FindSignature(bytes, std::size_t(t - 1), kGrup);
        if (found == std::string_view::npos)
            break;
        const std::int64_t g = std::int64_t(found) + 1;
        const std::uint32_t label = plugin_bytes::U32At(bytes, found + 8);
        const std::string labelText = SignatureText(label);
        if (!IsSignature(label)) {
            t = g + 1;
            if (!typesOnly && Log("> Type : " + labelText + " > Skip 2 <-\r\n", kLogBlack))
                return 0;
            continue;
        }
        const auto size = std::int32_t(LoadU32(bytes.data() + found + 4));
        t = g + 8;
        if (size < 0) {
            if (!typesOnly && LogDamage("group", label, g, "skipped: its size is past any file"))
                return 0;
            continue;
        }
        // A size below 1 would search the same "GRUP" again: always move past it.
        const std::int64_t next = std::max<std::int64_t>(g + size, g + 1);
        if (typesOnly) {
            outTypes.push_back(labelText);
            t = next;
            continue;
        }
        bool listed = IndexOfText(wanted, labelText) > 0;
        bool cellChildren = label == kCell && IndexOfText(wanted, "NPC_") > 0;
        if (!wildcard && !listed && !cellChildren) {
            t = next;
            if (Log("> Type : " + labelText + " > Skip 3 <-\r\n", kLogBlack))
                return 0;
            continue;
        }
        if (Log("> Type : " + labelText + " > Enter ->", kLogBlack))
            return 0;
        logLineOpen_ = true;
        if (size > n - g + 1 &&
            LogDamage("group", label, g, "cut short: " + std::to_string(std::int64_t(size) - (n - g + 1)) +
                                             " bytes missing at the end of the file")) {
            return 0;
        }
        if (cache.IsLoaded() && cache.GroupIndexByOffset(t) > 0) {
            t = next;
            logLineOpen_ = false;
            if (Log(" Cache Exist.\r\n", kLogGreen))
                return 0;
            continue;
        }
        const std::int64_t length = std::int64_t(size) - 8;
        SharedBytes shared = guard.Shared();
        std::uint64_t base = 0;
        if (!wildcard && length > 0) {
            // A filtered walk keeps only the group's own bytes alive, not the whole file.
            auto from = std::size_t(t - 1);
            auto to = std::size_t(std::min<std::int64_t>(t - 1 + length, n));
            shared = std::make_shared<const ByteBuffer>(bytes.begin() + std::ptrdiff_t(from),
                                                        bytes.begin() + std::ptrdiff_t(to));
            base = from;
        }
        const Source src(bytes, std::move(shared), std::uint32_t(RecordHeaderSize(shortHeaders_)), base);
        bool closing = false;
        std::int32_t count = 0;
        if (wildcard || listed)
            count = ReadRange(src, t, length, label, 0, closing, g + RecordHeaderSize(shortHeaders_));
        else
            ReadCellChildrenFrom(src, t, length, count, closing);
        if (closing) {
            records_.clear();  // a group cut short is not cached as if it were whole
            return 0;
        }
        cache.AddGroup(labelText, t, std::move(records_));
        records_.clear();
        t = next;
        logLineOpen_ = false;
        if (Log(" Find the number (" + std::to_string(count) + ")\r\n", kLogOrange))
            return 0;
    }
    scanState_ = typesOnly ? 0 : 2;
    if (!typesOnly)
        Host().ClearStatus();
    return RecordCount();
}

std::int32_t PluginReader::ReadGroupRecords(std::int64_t start, std::int64_t length, std::uint32_t label)
{
    if (walking_.on)
        return kPluginReaderBusy;
    bool closing = false;
    questionsLeft_ = kMaxQuestionsPerWalk;
    WalkGuard guard(*this);
    return ReadRange(Source(guard.Bytes(), guard.Shared(), std::uint32_t(RecordHeaderSize(shortHeaders_))), start, length,
                     label, 0, closing, 0);
}

std::int32_t PluginReader::ReadRange(const Source& src, std::int64_t start, std::int64_t length,
                                     std::uint32_t label, int depth, bool& closing, std::int64_t firstPiece)
{
    if (src.file.empty())
        return 0;  // no file open
    const std::int64_t n = std::int64_t(src.file.size());
    const std::int64_t end = std::min(start + std::max<std::int64_t>(length, 0), n + 1);
    const std::int64_t header = RecordHeaderSize(shortHeaders_);
    const std::uint8_t* b = src.file.data() - 1;  // b[pos] is the byte at 1-based pos
    std::int32_t count = 0;
    std::int32_t shownCount = -1;
    std::int64_t shownPos = start;
    std::uint32_t lastFlags = 0;
    std::int64_t pos = start;
    // Where the next record or group should start: right after the last one read. Only a
    // piece that fails there is damage; after it the walk searches on without logging
    // (what it meets inside broken data is no piece of the file) until a piece reads again.
    std::int64_t expected = firstPiece;
    auto damaged = [&](std::int64_t at, std::string_view kind, std::uint32_t signature, std::string_view what) {
        if (at != expected)
            return false;
        expected = 0;
        return LogDamage(kind, signature, at, what);
    };
    while (pos >= 1 && pos < end) {
        if (end - pos < 4) {
            if (damaged(pos, "bytes", 0, "skipped: " + std::to_string(end - pos) + " left over at the end"))
                closing = true;
            break;
        }
        const std::uint32_t s = LoadU32(b + pos);
        if (s == label || (s != kGrup && IsSignature(s))) {
            if (end - pos < 8) {
                if (damaged(pos, "record", s, "skipped: its header is cut short"))
                    closing = true;
                break;
            }
            const auto size = std::int32_t(LoadU32(b + pos + 4));
            const std::int64_t at = pos;
            pos += 8;
            const char* problem = nullptr;
            if (size > 0) {
                const std::int64_t dataPos = at + header;
                if (dataPos > end) {
                    pos = at + 1;  // the record header runs past the range
                    problem = "skipped: its header runs past the end of its group";
                } else {
                    lastFlags = LoadU32(b + at + 8);
                    if (std::int64_t(size) > end - dataPos) {
                        // Data past the range: not a record header after all, so its
                        // "header" may still hold the start of a real record.
                        pos = at + 1;
                        problem = "skipped: its size runs past the end of its group";
                    } else if (ReadRecord(src, at, size, start, count)) {
                        pos = dataPos + size;
                        expected = pos;
                    } else {
                        pos = dataPos + 1;
                        problem = recordProblem_;
                        if (!problem && at == expected)
                            expected = dataPos + size;  // whole but refused (an unknown field): no damage
                    }
                }
            } else if (size < 0) {
                problem = "skipped: its size is past any file";
            } else if (at == expected) {
                expected = at + header;  // an empty record (a deleted one)
            }
            if (problem && damaged(at, "record", s, problem)) {
                closing = true;
                return count;
            }
        } else if (s == kGrup) {
            if (end - pos < 8) {
                if (damaged(pos, "group", 0, "skipped: its header is cut short"))
                    closing = true;
                break;
            }
            const std::int64_t grup = pos;
            const auto size = std::int32_t(LoadU32(b + pos + 4));
            pos += 8;
            if (size > 8) {
                // A nested group never reaches past its parent.
                const std::int64_t groupEnd = std::min<std::int64_t>(grup + size, end);
                const std::uint32_t groupLabel = end - grup >= 12 ? LoadU32(b + grup + 8) : 0;
                if (grup + size > end && grup == expected &&
                    LogDamage("group", groupLabel, grup,
                              "cut short: " + std::to_string(grup + size - end) + " bytes past the end of its parent")) {
                    closing = true;
                    return count;
                }
                if (depth < kMaxGroupDepth)
                    count += ReadRange(src, grup + header, groupEnd - (grup + header), label, depth + 1, closing,
                                       grup + header);
                if (closing)
                    return count;
                pos = std::max(groupEnd, pos);
                expected = pos;
            } else if (damaged(grup, "group", 0, "skipped: its size is smaller than its header")) {
                closing = true;
                return count;
            }
        } else {
            if (damaged(pos, "bytes", 0, "skipped: neither a record nor a group starts there")) {
                closing = true;
                return count;
            }
            ++pos;
        }
        if ((count % 10 == 0 && count != shownCount) || pos - shownPos >= kProgressBytes) {
            shownCount = count;
            shownPos = pos;
            if (Progress(start, pos - start + 1, length, label, count,
                         (lastFlags & kRecordCompressed) != 0 ? kLogGreen : kLogOrange)) {
                closing = true;
                return count;
            }
        }
    }
    return count;
}

std::int32_t PluginReader::ReadCellChildren(std::int64_t start, std::int64_t length, std::uint32_t label)
{
    if (walking_.on)
        return kPluginReaderBusy;
    if (label != kCell)
        return 0;
    bool closing = false;
    std::int32_t count = 0;
    questionsLeft_ = kMaxQuestionsPerWalk;
    WalkGuard guard(*this);
    ReadCellChildrenFrom(Source(guard.Bytes(), guard.Shared(), std::uint32_t(RecordHeaderSize(shortHeaders_))), start,
                         length, count, closing);
    return count;
}

void PluginReader::ReadCellChildrenFrom(const Source& src, std::int64_t start, std::int64_t length,
                                        std::int32_t& count, bool& closing)
{
    const std::int64_t n = std::int64_t(src.file.size());
    if (start < 1 || start > n || length <= 0)
        return;
    auto range = src.file.subspan(std::size_t(start - 1),
                                  std::size_t(std::min<std::int64_t>(length, n - start + 1)));
    const std::int64_t header = RecordHeaderSize(shortHeaders_);
    const std::int64_t len = std::int64_t(range.size());
    std::int32_t shownCount = -1;
    std::uint32_t lastFlags = 0;
    std::size_t found = FindSignature(range, 0, kAchr);
    while (found != std::string_view::npos) {
        const auto at = std::int64_t(found);  // 0-based in the range
        std::int64_t next = at + 1;
        if (len - at >= header) {
            const auto size = std::int64_t(LoadU32(range.data() + at + 4));
            const std::int64_t dataAt = at + header;
            lastFlags = LoadU32(range.data() + at + 8);
            if (size <= len - dataAt) {
                if (ReadRecord(src, start + at, size, start, count))
                    next = dataAt + size;
                else
                    next = dataAt + 1;
            }
        }
        found = FindSignature(range, std::size_t(next), kAchr);
        if (count % 10 == 0 && count != shownCount) {
            shownCount = count;
            if (Progress(start, next + 1, length, kCell, count,
                         (lastFlags & kRecordCompressed) != 0 ? kLogGreen : kStatusCell)) {
                closing = true;
                return;
            }
        }
    }
}

bool PluginReader::ReadRecord(const Source& src, std::int64_t at, std::int64_t size, std::int64_t groupStart,
                              std::int32_t& count)
{
    // Callers have checked that the header and data lie inside the range.
    RecordArena& arena = *src.arena;
    const std::uint8_t* header = src.Shared(at);
    const std::int64_t pos = at + arena.headerSize;
    std::span<const std::uint8_t> data(header + arena.headerSize, std::size_t(size));
    std::optional<std::size_t> inflatedAt;  // in the current block
    recordProblem_ = nullptr;
    if ((LoadU32(header + 8) & kRecordCompressed) != 0) {
        recordProblem_ = "skipped: its compressed data is cut short";
        if (data.size() < 4)
            return false;
        // The stated size must be plausible and the stream must give exactly that many bytes.
        std::uint32_t stated = LoadU32(data.data());
        recordProblem_ = "skipped: its unpacked size is implausible";
        if (stated < 2 || stated > kMaxUnpackedEntrySize || !IsPlausibleUnpackedSize(data.size() - 4, stated))
            return false;
        // Inflated into the group's current block, which many records share.
        if (!arena.inflateBlock || arena.inflateBlock->size() - arena.inflateUsed < stated) {
            const std::size_t next = arena.inflateBlock
                                         ? std::min(arena.inflateBlock->size() * 2, kInflateBlockBytes)
                                         : kFirstInflateBlockBytes;
            arena.inflateBlock = std::make_shared<ByteBuffer>(std::max<std::size_t>(stated, next));
            arena.owners.push_back(arena.inflateBlock);
            arena.inflateUsed = 0;
        }
        std::span<std::uint8_t> out(arena.inflateBlock->data() + arena.inflateUsed, stated);
        recordProblem_ = "skipped: its compressed data does not unpack to its stated size";
        if (InflateInto(data.subspan(4), out) != InflateStatus::Ok)
            return false;
        inflatedAt = arena.inflateUsed;
        arena.inflateUsed += stated;
        data = out;
        recordProblem_ = nullptr;
    }
    std::optional<std::uint32_t> subrecords;
    if (data.size() > 5)  // else too short for any field: an empty record, not a broken one
        subrecords = CheckSubrecords(data, pos);
    if (!subrecords) {
        if (inflatedAt)
            arena.inflateUsed = *inflatedAt;  // the next record's bytes go where this one's were
        return false;
    }
    PluginRecord& record = records_.emplace_back();
    const std::uint64_t back = std::uint64_t(at - groupStart);
    record.AssignWalked(src.arena, header, data.data(), std::uint32_t(back), *subrecords);
    if (back > UINT32_MAX)
        record.GroupStart(groupStart);  // a range asked for from far before the record
    ++count;
    return true;
}

std::optional<std::uint32_t> PluginReader::CheckSubrecords(std::span<const std::uint8_t> data, std::int64_t dataPos)
{
    // One pass that stores nothing: a record's entries are read again from its data when
    // asked for, the same way.
    const std::size_t len = data.size();
    std::uint32_t count = 0;
    std::size_t k = 0;  // 0-based; entry positions are 1-based
    std::optional<std::uint32_t> announced;
    while (k < len) {
        if (len - k < 6) {
            recordProblem_ = "skipped: a field's header is cut short";
            return std::nullopt;
        }
        const std::uint8_t* head = data.data() + k;
        const std::uint32_t s = LoadU32(head);
        const std::uint64_t size = plugin_bytes::SubrecordDataSize(head, announced);
        if (s == kXxxx || accepted_.Contains(s) || IsNumberedSubrecord(s)) {
            if (size > len - k - 6) {
                recordProblem_ = "skipped: a field runs past the record's end";
                return std::nullopt;
            }
            ++count;
            announced = plugin_bytes::AnnouncedSize(head, size);
            k += 6 + std::size_t(size);
            // A navigation mesh behind "XXXX" ends the record here.
            if (s == kXxxx && len - k >= 4 && LoadU32(data.data() + k) == kNvnm)
                break;
            continue;
        }
        if (!IsSignature(s)) {
            recordProblem_ = "skipped: a field has no valid name";
            return std::nullopt;
        }
        if (!DecideUnknownSignature(s, size, dataPos, std::int64_t(k + 1)))
            return std::nullopt;  // refused by the user (or unasked): not damage
    }
    return count;
}

bool PluginReader::DecideUnknownSignature(std::uint32_t signature, std::uint64_t size, std::int64_t dataPos,
                                          std::int64_t k)
{
    if (declined_.Contains(signature) || questionsLeft_ <= 0)
        return false;
    --questionsLeft_;
    std::string text = "Undefined node, whether confirmed that this is a real node?\r\n" + SignatureText(signature) +
                       "\r\nSize: " + std::to_string(size) + problemText_ + "\r\n\xce\xbb\xd6\xc3: " +
                       FormatHexText(std::uint64_t(dataPos), true, 8) + " + " + FormatHexText(std::uint64_t(k), true, 8);
    if (Host().AskUnknownSignature(text)) {
        confirmed_.push_back(signature);
        accepted_.Add(signature);
        return true;
    }
    // No: records holding it are rejected, and this walk asks nothing more.
    declined_.Add(signature);
    questionsLeft_ = 0;
    return false;
}
