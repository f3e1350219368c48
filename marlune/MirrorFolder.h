// The temporary folders of a Marlune window: under the system's temporary folder,
// "MLTEMP", in it one folder per window (process id and window number, so that closing
// one Marlune never deletes another's files), and in that one mirror folder per opened
// archive, named after the archive file. An archive's folders are made as empty folders in
// its mirror, and extracted files go there too.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <optional>
#include <thread>
#include <vector>

// Creates each missing folder of the path, parents first; true when the folder exists after.
bool CreateFolderChain(const WideText& path);
// The names of the folder's sub-folders in the order the file system lists them, without
// "." and ".." and without linked folders.
[[nodiscard]] std::vector<WideText> ListSubfolders(const WideText& folder);
// Deletes the folder with everything in it. A link inside is removed as a link: what it
// points to is left alone.
void DeleteMirrorFolder(const WideText& folder);
// The worker's entry: deletes its own copy of the path.
void DeleteMirrorFolderThread(WideText folder);

class MirrorFolders {
public:
    MirrorFolders() = default;
    MirrorFolders(const MirrorFolders&) = delete;
    MirrorFolders& operator=(const MirrorFolders&) = delete;
    // Waits for the pending deletions, then deletes this window's folder.
    ~MirrorFolders() { RemoveAll(); }

    // Makes "MLTEMP" and this window's folder in it. tempFolder empty: the system's
    // temporary folder. False, with no folder set, when no absolute temporary folder exists.
    bool Prepare(const WideText& tempFolder);
    [[nodiscard]] const WideText& WindowFolder() const { return windowFolder_; }
    // The mirror of an archive of that file name; nothing unless it lies strictly inside
    // this window's folder (names such as "..", "." or "a/.." do not).
    [[nodiscard]] std::optional<WideText> MirrorFor(const WideText& archiveName) const;
    // Starts deleting a mirror on a worker thread.
    void DeleteInBackground(const WideText& mirror);
    // Returns when no worker is deleting that mirror any more (case ignored).
    void WaitForDeletion(const WideText& mirror);
    void RemoveAll();

private:
    struct Pending {
        WideText folder;
        std::thread worker;
    };
    WideText root_;
    WideText windowFolder_;
    std::vector<Pending> pending_;
};
#endif
