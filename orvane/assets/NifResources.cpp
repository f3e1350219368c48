/*
 * Reads one mesh, either as a loose file through the path resolver or from a named archive of the
 * current game. The mesh is kept in file-scope state keyed by path and game, so a repeated request
 * reuses it, and it can be written to the work or Data folder. LoadNifResource fills gNifBytes and
 * hands them to gNifFile to get gNifTexturePaths. ListNifTextures then finds each texture loose or
 * in the game's archives and rebuilds gNifTextureEntries and gResourceTree with one root per
 * entry. ExportNifTextures later writes those entries beside an exported mesh.
 */
#include "orvane/assets/NifResources.h"
#include "orvane/assets/CurrentGame.h"

#include "orvane/browser/TreeItemColours.h"
#include "orvane/shell/MainForm.h"

#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"
#include "core/text/CodePage.h"
#include "core/ui/TreeView.h"
#include "gamedata/archive/ArchiveKind.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/archive/ArchiveText.h"
#include "gamedata/archive/ExtractTarget.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/mesh/NifTexturePaths.h"
#include "orvane/assets/AssetTexts.h"
#include "orvane/assets/NifExportTarget.h"
#include "orvane/assets/OutsideTools.h"

#include <commctrl.h>

#include <filesystem>

// Reloaded from gNifBytes whenever the textures of the kept mesh are listed.
NifFile gNifFile;
std::vector<NifTextureEntry> gNifTextureEntries;
// Kept so the tree can be rebuilt without reading the mesh again.
std::vector<std::string> gNifTexturePaths;

namespace {

// The kept mesh.
std::string gNifSourcePath;
// Set only after non-empty bytes were read. A failed load leaves it false, so the next request
// reads again.
bool gNifLoaded = false;
// Set once the kept mesh's textures were listed. ForgetNifResource clears it.
bool gNifTexturesListed = false;
// The resolved loose file for source "Alone". It is empty for an archive source.
std::string gNifLoosePath;
// Returned by LoadNifResource. It may be the loose file itself, a written copy, or empty.
std::string gNifOutputPath;
std::vector<std::uint8_t> gNifBytes;
// Compared with gCurrentGame before the kept mesh is reused. It is -1 until the first load.
int gNifGame = -1;  // the same path of another game is another mesh

// The error_code overload turns a missing or unreachable path into false instead of an exception.
bool IsFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(FsPathOf(path), ec);
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(FsPathOf(path), ec);
}

std::vector<std::uint8_t> ReadWhole(const std::string& path) { return ReadFileBytesWide(WidePathOf(path)); }

// A text of the system code page (paths, archive names, the readers' messages) for a reason.
std::wstring Wide(std::string_view text) { return CodePageToWideBare(text, 0).WStr(); }

// Where writeMode puts a file of the game: 0 the work folder, 1 the Data folder; nothing for
// another mode or a name that would leave the folder.
std::optional<std::string> WriteTarget(int writeMode, const std::string& relative)
{
    // JoinInsideFolder's empty result passes straight through, so a name that would leave the
    // folder gets no target.
    if (writeMode == 0)
        return JoinInsideFolder(AtCurrentGame(gGameTempFolders), relative);
    if (writeMode == 1)
        return JoinInsideFolder(AtCurrentGame(gDataFolders), relative);
    return std::nullopt;
}

// Writes unless a file is there already (a Data folder file is never replaced).
void WriteIfAbsent(const std::string& target, std::span<const std::uint8_t> bytes)
{
    // This tests existence, not regular-file status, so a folder of the same name also blocks the
    // write.
    if (!Exists(target))
        WriteFileCreatingFolders(WidePathOf(target), bytes);
}

struct ArchiveHit {
    bool found = false;
    std::string fullName;     // as the archive stores it
    std::string archivePath;
    // For BSA, only the bits of kBsaSizeMask of the record's size. For other kinds, the size of
    // the unpacked bytes.
    std::uint64_t storedSize = 0;
    EntryBytes data;          // the file's contents, unpacked as the archive says
};

// The archives of the game's kind, the last opened first.
ArchiveHit FindInArchives(ArchiveSet& set, int kind, const std::string& path)
{
    // BSA archives are walked from the highest index down to 1, so the archive opened last wins
    // for a path that several archives hold.
    ArchiveHit hit;
    if (kind == kArchiveBsa) {
        for (std::int32_t i = set.ArchiveCount(kArchiveBsa); i >= 1; --i) {
            BsaReader* reader = set.Bsa(i);
            BsaFileRecord record;
            // A null reader counts as not found. A non-zero result is the entry number passed to
            // Extract.
            const std::int32_t n = reader ? reader->FindFile(path, true, &hit.fullName, &record) : 0;
            if (n == 0)
                continue;
            hit.found = true;
            hit.archivePath = set.ArchivePath(kArchiveBsa, i);
            hit.storedSize = record.size & kBsaSizeMask;
            hit.data = reader->Extract(n);
            return hit;
        }
        return hit;
    }
    // Other kinds go through one ExtractByPath call, and a result of 0 means nothing was found.
    ArchiveLookup lookup;
    if (set.ExtractByPath(kind, path, true, EntryData::Contents, lookup) == 0)
        return hit;
    hit.found = true;
    hit.fullName = lookup.fullName;
    hit.archivePath = lookup.archivePath;
    hit.data = std::move(lookup.data);
    hit.storedSize = hit.data.bytes.size();
    return hit;
}

// Items and colours are appended in step, so entry i of gResourceTreeItems matches entry i of
// gResourceTreeColours. The second colour is white (0xFFFFFF).
void AddTreeNode(HTREEITEM parent, const std::string& text, COLORREF colour, LPARAM data, HTREEITEM* out = nullptr)
{
    HTREEITEM item = TreeViewInsertItem(gResourceTree, parent, CodePageToWideBare(text, 0), {.lParam = data});
    gResourceTreeItems.push_back(item);
    gResourceTreeColours.push_back({colour, 0xFFFFFF});
    if (out)
        *out = item;
}

} // namespace

// All three fields are reset first, so a failed load leaves nothing of the previous mesh.
bool NifFile::LoadFromFile(const std::string& path)
{
    path_.clear();
    loaded_ = false;
    bytes_.clear();
    if (!IsFile(path))
        return false;
    bytes_ = ReadWhole(path);
    // LooksLikeNif alone decides. Bytes that fail it are dropped and the path stays empty.
    loaded_ = LooksLikeNif(bytes_);
    if (loaded_)
        path_ = path;
    else
        bytes_.clear();
    return loaded_;
}

// The path is cleared because bytes have no file behind them.
bool NifFile::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    path_.clear();
    bytes_.assign(bytes.begin(), bytes.end());
    loaded_ = LooksLikeNif(bytes_);
    if (!loaded_)
        bytes_.clear();
    return loaded_;
}

// Both outputs are emptied first, and 0 comes back when nothing is loaded.
int NifFile::ListTexturePaths(std::vector<std::string>& paths, std::vector<std::size_t>* positions) const
{
    paths.clear();
    if (positions)
        positions->clear();
    if (!loaded_)
        return 0;
    // The qualified name calls the free scanner over the bytes, not this member.
    for (NifTexturePath& found : ::ListTexturePaths(bytes_)) {
        paths.push_back(std::move(found.path));
        if (positions)
            positions->push_back(found.position);
    }
    return int(paths.size());
}

// The returned count is also the 1-based number of the item just added.
int NifTextureEntry::AddItem(std::vector<std::uint8_t> bytes)
{
    items_.push_back(std::move(bytes));
    return int(items_.size());
}

int NifTextureEntry::SetItems(std::vector<std::vector<std::uint8_t>> items)
{
    items_ = std::move(items);
    return int(items_.size());
}

// An out-of-range number gives an empty vector, which looks the same as a stored empty item.
std::vector<std::uint8_t> NifTextureEntry::GetItem(int i) const
{
    return HasItem(i) ? items_[std::size_t(i - 1)] : std::vector<std::uint8_t>();
}

// Returns 0 and changes nothing when i is out of range. This never adds items.
int NifTextureEntry::SetItem(int i, std::vector<std::uint8_t> bytes)
{
    if (!HasItem(i))
        return 0;
    items_[std::size_t(i - 1)] = std::move(bytes);
    return i;
}

std::size_t NifTextureEntry::ItemSize(int i) const { return HasItem(i) ? items_[std::size_t(i - 1)].size() : 0; }

// The lists are cleared even without a tree window, so they stay in step with the tree.
void ClearResourceTree()
{
    if (gResourceTree)
        TreeView_DeleteAllItems(gResourceTree);
    gResourceTreeItems.clear();
    gResourceTreeColours.clear();
}

// Leaves gNifGame, gNifFile and the tree alone. The caller clears the tree.
void ForgetNifResource()
{
    gNifSourcePath.clear();
    gNifLoaded = false;
    gNifTexturesListed = false;
    gNifLoosePath.clear();
    gNifOutputPath.clear();
    gNifBytes.clear();
    gNifTextureEntries.clear();
    gNifTexturePaths.clear();
}

std::string LoadNifResource(const std::string& path, const std::string& source, int writeMode, int textureMode,
                            std::vector<std::uint8_t>* outBytes, std::wstring* reason)
{
    // Records why in reason and returns an empty path, which is the failure result.
    auto fail = [&](const std::wstring& why) {
        if (reason)
            *reason = why;
        return std::string();
    };
    // With source "Alone" and writeMode 0, the loose file itself is the output, and WriteIfAbsent
    // then writes nothing because it exists. Modes 0 and 1 for an archive give the work or Data
    // target. Any other mode gives the loose path, which is empty for an archive source.
    auto outputPath = [&]() -> std::string {
        if (writeMode == 0 && source == "Alone")
            return gNifLoosePath;
        if (writeMode == 0 || writeMode == 1)
            return WriteTarget(writeMode, path).value_or(std::string());
        return gNifLoosePath;
    };
    // This is the reuse case: same non-empty path, loaded, and same game. The output is written
    // again only if it has vanished, and its target is worked out anew since writeMode may differ.
    if (!path.empty() && path == gNifSourcePath && gNifLoaded && gNifGame == gCurrentGame) {
        if (writeMode != -1 && !Exists(gNifOutputPath)) {
            gNifOutputPath = outputPath();
            if (!gNifOutputPath.empty())
                WriteIfAbsent(gNifOutputPath, gNifBytes);
        }
    } else {
        // A new mesh: the state and the tree are cleared before reading. A failure below then
        // leaves no stale textures, but gNifSourcePath and gNifGame are already set.
        ForgetNifResource();
        gNifSourcePath = path;
        gNifGame = gCurrentGame;
        ClearResourceTree();
        std::vector<std::uint8_t> bytes;
        const std::string ext = LowerArchiveText(ExtensionAfterDot(source));
        if (source == "Null")
            return fail(AssetUiText(AssetText::NotFoundAnywhere));
        if (source == "Alone") {
            gNifLoosePath = gPathResolver.Resolve(path, false);
            if (!IsFile(gNifLoosePath))
                return fail(AssetUiText(AssetText::NoLooseFile));
            bytes = ReadWhole(gNifLoosePath);
        } else if (ext == "bsa" || ext == "ba2") {
            ArchiveSet* set = CurrentArchiveSet();
            const int kind = ext == "bsa" ? kArchiveBsa : kArchiveBa2;
            const std::int32_t index = set ? set->FindArchive(source) : 0;
            ArchiveLookup hit;
            // The index test short-circuits before set is used. A null set gives index 0 and fails
            // here.
            if (index < 1 || !set->ReadEntry(kind, index, path, true, EntryData::Contents, hit))
                return fail(AssetUiText(AssetText::ArchiveLacksFile, {Wide(source)}));
            // The entry exists but could not be unpacked, so the reader's own message is shown.
            if (!hit.data.Ok())
                return fail(Wide(hit.data.status.message));
            bytes = std::move(hit.data.bytes);
        }
        // A source that is neither "Alone", "Null", bsa nor ba2 leaves bytes empty and fails here,
        // as does an empty file.
        if (bytes.empty())
            return fail(AssetUiText(AssetText::FileEmptyOrUnreadable));
        gNifBytes = std::move(bytes);
        gNifOutputPath = outputPath();
        if (writeMode != -1 && !gNifOutputPath.empty())
            WriteIfAbsent(gNifOutputPath, gNifBytes);
        gNifLoaded = true;
    }
    // Filled in both the reuse and the fresh-load cases.
    if (outBytes)
        *outBytes = gNifBytes;
    // Textures are listed once per kept mesh. If LoadFromBytes rejects the bytes, the flag stays
    // false and a later call tries again.
    if (!gNifTexturesListed && textureMode != -1 && gNifFile.LoadFromBytes(gNifBytes)) {
        gNifFile.ListTexturePaths(gNifTexturePaths);
        ListNifTextures(gNifTexturePaths, textureMode);
        gNifTexturesListed = true;
    } else if (gNifTexturesListed && gResourceTree && TreeView_GetCount(gResourceTree) == 0) {
        ListNifTextures(gNifTexturePaths, textureMode);
    }
    return gNifOutputPath;
}

void ListNifTextures(const std::vector<std::string>& paths, int writeMode)
{
    ClearResourceTree();
    gNifTextureEntries.clear();
    const std::string temp = AtCurrentGame(gGameTempFolders);
    ArchiveSet* set = CurrentArchiveSet();
    // Fallout4 uses BA2 archives; every other game uses BSA.
    const int kind = gCurrentGameId == "Fallout4" ? kArchiveBa2 : kArchiveBsa;
    std::vector<std::string> childTexts;
    for (const std::string& p : paths) {
        // A path already met is skipped, so each texture gets one entry and one root. The
        // comparison is exact and case-sensitive, against the path each entry holds now.
        bool seen = false;
        for (const NifTextureEntry& e : gNifTextureEntries)
            seen = seen || e.GetArchivePath() == p;
        if (seen)
            continue;
        NifTextureEntry entry;
        entry.SetArchivePath(p);
        // The lookup order is the name as given, then "Textures\" plus the name, then the name
        // without a leading "data\". Only the last two forms set copyTo.
        std::string loose = gPathResolver.Resolve(p, false);
        std::string copyTo;
        if (loose.empty()) {
            loose = gPathResolver.Resolve("Textures\\" + p, false);
            if (!loose.empty())
                copyTo = "Textures\\" + p;
        }
        // Requiring size > 5 stops a bare "data\" from resolving as an empty path.
        if (loose.empty() && p.size() > 5 && LowerArchiveText(p.substr(0, 5)) == "data\\") {
            loose = gPathResolver.Resolve(p.substr(5), false);
            if (!loose.empty())
                copyTo = p.substr(5);
        }
        // A loose file found under another form is copied into the work folder under the form that
        // resolved, whatever writeMode is. An existing copy is kept.
        if (!copyTo.empty())
            if (auto target = JoinInsideFolder(temp, copyTo))
                WriteIfAbsent(*target, ReadWhole(loose));
        entry.SetLoosePath(loose);
        std::string child;
        // Archives are searched only when nothing loose was found: "textures\" plus the name
        // first, then the name as given.
        if (loose.empty() && set) {
            ArchiveHit hit = FindInArchives(*set, kind, "textures\\" + p);
            if (!hit.found)
                hit = FindInArchives(*set, kind, p);
            // A damaged entry counts as found nowhere: there is nothing to show or write.
            if (!hit.found)
                entry.SetMissingReason(AssetUiText(AssetText::NotFoundAnywhere));
            else if (!hit.data.Ok() || hit.data.bytes.empty())
                entry.SetMissingReason(AssetUiText(AssetText::DamagedIn, {Wide(FileNameOfPath(hit.archivePath))}) +
                                       (hit.data.status.message.empty() ? L"" : L": " + Wide(hit.data.status.message)));
            // Only a usable hit is recorded. The entry then takes the archive's stored name, which
            // is what the tree and the export use.
            if (hit.found && hit.data.Ok() && !hit.data.bytes.empty()) {
                entry.SetArchivePath(hit.fullName);
                entry.SetArchiveName(hit.archivePath);
                // The child text is the archive's file name and the size, for example
                // "x.bsa:1024".
                child = FileNameOfPath(hit.archivePath) + ":" + std::to_string(hit.storedSize);
                // With writeMode -1, WriteTarget gives nothing and the hit is only held in memory.
                if (auto target = WriteTarget(writeMode, p))
                    WriteIfAbsent(*target, hit.data.bytes);
                entry.AddItem(std::move(hit.data.bytes));
            }
        }
        gNifTextureEntries.push_back(std::move(entry));
        // childTexts runs parallel to the entries, with an empty text for loose or missing ones.
        childTexts.push_back(std::move(child));
    }
    // Without a tree the entries are still built, and export can use them.
    if (!gResourceTree)
        return;
    // Redraw stays off during the bulk insert and is turned back on below.
    SendMessageW(gResourceTree, WM_SETREDRAW, FALSE, 0);
    for (std::size_t k = 0; k < gNifTextureEntries.size(); ++k) {
        const NifTextureEntry& e = gNifTextureEntries[k];
        // Root k carries k+1, the 1-based entry number. Archive children carry their item number
        // instead.
        const LPARAM index = LPARAM(k + 1);
        const std::string archivePath = e.GetArchivePath();
        const std::string loose = e.GetLoosePath();
        HTREEITEM root = nullptr;
        if (!loose.empty()) {
            AddTreeNode(nullptr, archivePath, 0x000000, index, &root);
            // The folder the texture was found in.
            const std::size_t keep = loose.size() > archivePath.size() ? loose.size() - archivePath.size() : 0;
            AddTreeNode(root, loose.substr(0, keep), 0x000000, index);
        } else if (e.ItemCount() > 0) {
            AddTreeNode(nullptr, archivePath, 0x008000, index, &root);
            // One child per item, and ListNifTextures adds at most one.
            for (int j = 1; j <= e.ItemCount(); ++j)
                AddTreeNode(root, childTexts[k], 0x008000, LPARAM(j));
        } else {
            AddTreeNode(nullptr, archivePath, 0xFF0090, index);
        }
    }
    SendMessageW(gResourceTree, WM_SETREDRAW, TRUE, 0);
    // Tips say what an archive child's number is.
    SetWindowLongPtrW(gResourceTree, GWL_STYLE, GetWindowLongPtrW(gResourceTree, GWL_STYLE) | TVS_INFOTIP);
    InvalidateRect(gResourceTree, nullptr, TRUE);
    // The tree takes the save toolbar's place.
    ShowWindow(gResourceTree, SW_SHOW);
    if (gSaveToolbar)
        ShowWindow(gSaveToolbar, SW_HIDE);
}

// Each entry takes its bytes from its loose file first, then from item 1, and otherwise has no
// data. The reason is prepared alongside and used only if no bytes came.
std::vector<TextureNotWritten> ExportNifTextures(const std::vector<NifTextureEntry>& entries, int mode,
                                                 const std::string& folder)
{
    std::vector<TextureNotWritten> notWritten;
    for (const NifTextureEntry& e : entries) {
        const std::string name = e.GetArchivePath();
        std::vector<std::uint8_t> data;
        std::wstring why;
        if (!e.GetLoosePath().empty()) {
            data = ReadWhole(e.GetLoosePath());
            // A loose file that reads back empty, because it is unreadable or of zero length, is
            // reported as unreadable.
            why = AssetUiText(AssetText::CannotRead, {Wide(e.GetLoosePath())});
        } else if (e.HasItem(1)) {
            data = e.GetItem(1);
            why = AssetUiText(AssetText::ArchiveEntryEmpty);
        } else {
            // The entry's own reason (not found, or damaged in an archive) wins over a generic
            // "not found".
            why = e.GetMissingReason().empty() ? AssetUiText(AssetText::NotFound) : e.GetMissingReason();
        }
        if (data.empty()) {
            // Nothing to write: an empty file would read as a texture that is there.
            notWritten.push_back({name, why});
            continue;
        }
        // For archive hits, name is the archive's stored path, so mode 0 places them by that form.
        const std::optional<std::string> target = NifTextureExportPath(folder, name, mode);
        if (!target) {
            notWritten.push_back({name, AssetUiText(AssetText::NameLeavesExportFolder)});
            continue;
        }
        if (!WriteFileCreatingFolders(WidePathOf(*target), data)) {
            // Read at once after the failed write. Code 0 adds no system text.
            const DWORD error = GetLastError();
            std::wstring reason = AssetUiText(AssetText::CannotWrite, {Wide(*target)});
            if (error != 0)
                reason += L": " + SystemErrorText(error);
            notWritten.push_back({name, std::move(reason)});
        }
    }
    return notWritten;
}
