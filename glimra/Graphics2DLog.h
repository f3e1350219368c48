// The graphics module's message log: messages are dropped, kept in memory or written to a
// text file in a given folder, by mode. Texts are 8-bit (the module's own are GBK) and are
// stored as given, without a byte-order mark.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class Graphics2DLog {
public:
    enum Mode : int { kUnset = 0, kDiscard = 1, kMemory = 2, kFile = 3 };

    Graphics2DLog() = default;
    Graphics2DLog(Graphics2DLog&&) noexcept = default;
    Graphics2DLog& operator=(Graphics2DLog&&) noexcept = default;

    // Sets the mode and creates (or empties) folder\fileName for writing, other processes
    // kept from writing it; useDefault names it "默认日志.log.txt" instead. fileName is
    // UTF-8. An empty name opens no file. Then writes the two banner entries.
    void Open(int mode, std::string_view fileName, bool useDefault, const std::filesystem::path& folder);
    // Dropped in modes 0 and 1; an entry appended to the text in mode 2, to the file in mode 3.
    void Write(std::string_view message);
    // Only 0 to 3 are taken; anything else keeps the mode.
    void SetMode(int mode);
    [[nodiscard]] int GetMode() const { return mode_; }
    [[nodiscard]] std::string Text() const { return text_; }
    [[nodiscard]] bool HasFile() const { return file_ != nullptr; }
    void CloseFile() { file_.reset(); }

    // An entry: a separator line, the local date and time, ":    ", the message.
    [[nodiscard]] static std::string Entry(std::string_view message);

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    int mode_ = kUnset;
    std::string text_;
    std::unique_ptr<std::FILE, FileCloser> file_;
};

// The module's one log; Glimra opens it without a file, so its messages go nowhere.
extern Graphics2DLog gGraphics2DLog;

// The folder of the running program (the current folder in the host build).
[[nodiscard]] std::filesystem::path ProgramFolderPath();
