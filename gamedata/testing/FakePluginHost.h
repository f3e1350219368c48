// A plug-in reader host for tests: files in memory, the scan log and status lines recorded,
// questions answered from a script.
#pragma once

#include "gamedata/plugin/PluginHost.h"

#include <map>
#include <string>
#include <vector>

namespace plugin_testing {

// Each override is answered from public fields, and counters and captured text let tests check
// what the reader called.
class FakePluginHost : public PluginReaderHost {
public:
    struct File {
        std::vector<std::uint8_t> bytes;
        std::int64_t time = 1;
    };

    void Put(const std::string& path, std::vector<std::uint8_t> bytes, std::int64_t time = 1)
    {
        // A repeated path replaces the bytes and time.
        files[path] = {std::move(bytes), time};
    }

    FileStamp StatFile(const std::string& path) override
    {
        auto it = files.find(path);
        // A missing path returns a default-constructed FileStamp.
        if (it == files.end())
            return {};
        return {true, std::int64_t(it->second.bytes.size()), it->second.time};
    }

    bool ReadWholeFile(const std::string& path, ByteBuffer& into) override
    {
        // Counts every call, misses included.
        ++reads;
        auto it = files.find(path);
        if (it == files.end())
            return false;
        into.assign(it->second.bytes.begin(), it->second.bytes.end());
        return true;
    }

    bool WriteScanLog(std::string_view text, std::uint32_t) override
    {
        log += text;
        // Returns true from write shutdownAfterLogWrites + 1 onward, e.g. 2 makes the third write
        // return true; the default 1 << 30 keeps it false in practice.
        return ++logWrites > shutdownAfterLogWrites;
    }

    bool ShowProgress(const WalkProgress& p) override
    {
        lastProgress = FormatWalkProgress(p);
        ++progressCalls;
        // Same rule as the log: true once the calls exceed closeAfterProgress.
        return progressCalls > closeAfterProgress;
    }

    bool AskUnknownSignature(const std::string& text) override
    {
        questions.push_back(text);
        // Each question is kept in order; all get the same answer, answerYes.
        return answerYes;
    }

    void ShowHeaderProblem(const std::string& text) override { problems.push_back(text); }

    std::map<std::string, File> files;
    int reads = 0;
    std::string log;
    int logWrites = 0;
    int shutdownAfterLogWrites = 1 << 30;
    std::string lastProgress;
    int progressCalls = 0;
    int closeAfterProgress = 1 << 30;
    bool answerYes = false;
    std::vector<std::string> questions;
    std::vector<std::string> problems;
};

// Archives in memory for the STRINGS side.
class FakeArchives : public StringsArchiveLookup {
public:
    std::optional<Hit> ExtractByPath(ArchiveKind kind, std::string_view entryPath) override
    {
        // Every lookup is recorded, hits and misses alike.
        asked.push_back(std::string(entryPath));
        auto it = entries.find({kind, std::string(entryPath)});
        if (it == entries.end())
            return std::nullopt;
        // The archive path comes from the kind's number, e.g. value 1 gives "Data\Archive1".
        return Hit{it->second, "Data\\Archive" + std::to_string(int(kind))};
    }

    ArchiveRead ReadFromArchive(std::string_view archivePath, std::string_view entryPath) override
    {
        auto it = archiveFiles.find(std::string(archivePath));
        if (it == archiveFiles.end())
            return {};
        auto e = it->second.find(std::string(entryPath));
        // An unknown archive yields a default ArchiveRead; a known archive with a missing entry
        // yields true with no bytes, so tests can tell the two apart.
        return {true, e == it->second.end() ? std::vector<std::uint8_t>{} : e->second};
    }

    std::map<std::pair<ArchiveKind, std::string>, std::vector<std::uint8_t>> entries;
    std::map<std::string, std::map<std::string, std::vector<std::uint8_t>>> archiveFiles;
    std::vector<std::string> asked;
};

} // namespace plugin_testing
