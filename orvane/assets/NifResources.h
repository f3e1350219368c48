// The mesh of the selected resource row and its textures: the mesh read from a loose file or
// an archive (the last one kept), the textures it names found loose or in the game's
// archives, written where an outside viewer finds them, and listed in the texture tree.
#pragma once
#ifdef _WIN32
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A mesh held in memory for its texture paths.
class NifFile {
public:
    // Whole file; kept only when it begins as a NIF.
    bool LoadFromFile(const std::string& path);
    bool LoadFromBytes(std::span<const std::uint8_t> bytes);
    // The texture paths the mesh names, with their 1-based starts when positions is given.
    int ListTexturePaths(std::vector<std::string>& paths, std::vector<std::size_t>* positions = nullptr) const;
    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] bool Loaded() const { return loaded_; }

private:
    std::string path_;
    bool loaded_ = false;
    std::vector<std::uint8_t> bytes_;
};

// One texture of the loaded mesh: the path as the mesh names it (the stored path once an
// archive held it), the loose file or the archive it came from, and an archive hit's contents.
class NifTextureEntry {
public:
    void SetArchiveName(std::string name) { archiveName_ = std::move(name); }
    [[nodiscard]] std::string GetArchiveName() const { return archiveName_; }
    void SetLoosePath(std::string path) { loosePath_ = std::move(path); }
    [[nodiscard]] std::string GetLoosePath() const { return loosePath_; }
    void SetArchivePath(std::string path) { archivePath_ = std::move(path); }
    [[nodiscard]] std::string GetArchivePath() const { return archivePath_; }
    // Items are numbered from 1.
    [[nodiscard]] bool HasItem(int i) const { return i >= 1 && std::size_t(i) <= items_.size(); }
    [[nodiscard]] int ItemCount() const { return int(items_.size()); }
    int AddItem(std::vector<std::uint8_t> bytes);
    int SetItems(std::vector<std::vector<std::uint8_t>> items);
    [[nodiscard]] std::vector<std::uint8_t> GetItem(int i) const;
    int SetItem(int i, std::vector<std::uint8_t> bytes);
    [[nodiscard]] std::size_t ItemSize(int i) const;
    void ClearItems() { items_.clear(); }
    // Why a texture without a loose file has no item (found nowhere, a damaged entry).
    void SetMissingReason(std::wstring reason) { missingReason_ = std::move(reason); }
    [[nodiscard]] std::wstring GetMissingReason() const { return missingReason_; }

private:
    std::vector<std::vector<std::uint8_t>> items_;
    std::wstring missingReason_;
    std::string archivePath_;
    std::string loosePath_;
    std::string archiveName_;
};

extern NifFile gNifFile;
// One per distinct texture of the mesh loaded last; entry k is root k of gResourceTree.
extern std::vector<NifTextureEntry> gNifTextureEntries;
extern std::vector<std::string> gNifTexturePaths;

// Reads the mesh "meshes\..." from source ("Alone", an archive's file name, "Null"); the last
// mesh is kept. writeMode -1 writes nothing, 0 the game's work folder, 1 its Data folder
// (never over a file there); textureMode -1 skips the textures, else lists them with
// ListNifTextures. Returns where the mesh lies or was written, empty when it could not be
// read (reason says why, in the UI language).
std::string LoadNifResource(const std::string& path, const std::string& source, int writeMode, int textureMode,
                            std::vector<std::uint8_t>* outBytes = nullptr, std::wstring* reason = nullptr);
// Finds every texture (loose, as "Textures\"..., as "data\"..., then in the archives), writes
// archive hits by writeMode and rebuilds gNifTextureEntries and the texture tree.
void ListNifTextures(const std::vector<std::string>& paths, int writeMode);
struct TextureNotWritten {
    std::string texture;  // as the mesh names it (the stored path once an archive held it)
    std::wstring reason;  // in the UI language
};
// Writes the textures beside an exported mesh (mode 0 under their relative paths, 1 by
// file name); those not written, each with why.
std::vector<TextureNotWritten> ExportNifTextures(const std::vector<NifTextureEntry>& entries, int mode,
                                                 const std::string& folder);
// Empties the texture tree and its colour lists.
void ClearResourceTree();
// Forgets the kept mesh (tests, game changes).
void ForgetNifResource();
#endif
