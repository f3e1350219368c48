// What the plug-in reader needs from the program around it: files, the scan log and status
// line, questions to the user, the current game and its archives. The byte-level work never
// touches the system directly, so it runs (and is tested) on any host.
#pragma once

#include "ByteBuffer.h"
#include "gamedata/archive/ArchiveKind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FileStamp {
    bool exists = false;
    std::int64_t size = -1;      // -1 when the file is missing
    std::int64_t writeTime = 0;  // platform ticks, compared for equality only
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// One progress line of a range walk: p/fileLength[label = q/rangeLength][count].
struct WalkProgress {
    std::int64_t rangeStart = 0;  // 1-based
    std::int64_t q = 0;           // position counted from 1 at the range start
    std::int64_t rangeLength = 0;
    std::int64_t fileLength = 0;
    std::string_view label;
    std::int32_t count = 0;
    std::uint32_t colour = 0;
};
[[nodiscard]] std::string FormatWalkProgress(const WalkProgress& p);

// Where STRINGS tables inside archives come from; the archive side fills it in. Every
// contents handed back is the entry's unpacked contents.
class StringsArchiveLookup {
public:
    virtual ~StringsArchiveLookup() = default;
    struct Hit {
        std::vector<std::uint8_t> contents;
        std::string archivePath;
    };
    // The entry (path inside the archive, e.g. "Strings\x_English.STRINGS") in the current
    // game's archives of that kind, a later-opened archive winning.
    virtual std::optional<Hit> ExtractByPath(ArchiveKind kind, std::string_view entryPath) = 0;
    struct ArchiveRead {
        bool opened = false;  // the archive file opened
        std::vector<std::uint8_t> contents;  // empty when it holds no such entry
    };
    virtual ArchiveRead ReadFromArchive(std::string_view archivePath, std::string_view entryPath) = 0;
};

class PluginReaderHost {
public:
    virtual ~PluginReaderHost() = default;
    [[nodiscard]] virtual FileStamp StatFile(const std::string& path);
    // The whole file into `into`, reusing its capacity; false on any failure.
    [[nodiscard]] virtual bool ReadWholeFile(const std::string& path, ByteBuffer& into);
    // True once the program is shutting down: the walk then stops.
    virtual bool WriteScanLog(std::string_view /*text*/, std::uint32_t /*colour*/) { return false; }
    // Shows the line and lets pending window messages run; true when the main window is closing.
    virtual bool ShowProgress(const WalkProgress& /*progress*/) { return false; }
    virtual void ClearStatus() {}
    // The question about an unknown subrecord signature (GBK text); true = Yes.
    virtual bool AskUnknownSignature(const std::string& gbkText);
    // A problem in a header record (GBK text), shown in an OK box.
    virtual void ShowHeaderProblem(const std::string& gbkText);
    virtual std::string CurrentGameId() { return gameId; }
    virtual std::string DataFolder() { return dataFolder; }  // ends with a path separator
    virtual std::uint32_t ProgramCodePage() { return codePage; }
    virtual StringsArchiveLookup* Archives() { return archives; }

    std::string gameId;
    std::string dataFolder;
    std::uint32_t codePage = 0;
    StringsArchiveLookup* archives = nullptr;
};

// The host of readers made without one of their own (gPluginReader, PluginCache's change
// test): the platform's files and no game until the program installs the host that knows
// the current game (gamedata/game's InstallCurrentGamePluginHost). Null puts the plain one back.
void SetDefaultPluginReaderHost(PluginReaderHost* host);
[[nodiscard]] PluginReaderHost& DefaultPluginReaderHost();

// The file-system side, one version per platform (paths are 8-bit texts in the system code
// page, read as core's FsPathOf reads them).
[[nodiscard]] FileStamp StatPluginFile(const std::string& path);
[[nodiscard]] bool ReadPluginFile(const std::string& path, ByteBuffer& into);
[[nodiscard]] bool ReadPluginFile(const std::string& path, std::vector<std::uint8_t>& into);
// Message boxes, one version per platform (elsewhere: nothing shown, No).
bool AskYesNoGbk(const std::string& gbkText);
void ShowOkGbk(const std::string& gbkText);
