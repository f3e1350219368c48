// One system image list with the caches of the shell icons added to it, and icons made from
// embedded .ico bytes. The object owns its system list: it is destroyed with the object or
// by Release.
#pragma once
#ifdef _WIN32
#include "UiHandles.h"
#include "core/text/WideText.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The icon of image (index) of .ico bytes; empty when the directory is bad, the image
// number is out of range or the system refuses the image.
[[nodiscard]] UniqueIcon IconFromIcoBytes(std::span<const std::uint8_t> ico, std::uint32_t index = 0);

class ImageList {
public:
    ImageList() = default;
    ImageList(ImageList&& o) noexcept;
    ImageList& operator=(ImageList&& o) noexcept;
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;
    ~ImageList() { Release(); }

    // False, with the existing list and its images untouched, when a list exists already.
    bool Create(int width, int height, UINT colourFlags = ILC_COLOR32, int initialCount = 0, bool grow = true);
    // Destroys the list and empties the caches; Create may then start a new one.
    void Release();

    // The new image's index, or -1.
    int AddIcon(HICON icon);
    int AddIcon(UniqueIcon icon) { return AddIcon(icon.Get()); }
    int AddBitmap(HBITMAP bitmap, HBITMAP mask = nullptr);
    int AddBitmap(UniqueBitmap bitmap, HBITMAP mask = nullptr) { return AddBitmap(bitmap.Get(), mask); }
    // type 0 bitmap, 1 icon (else -1). Without naturalSize a bitmap is loaded at the icon size.
    int AddImageFile(std::string_view systemCodePagePath, int type, bool naturalSize);
    int AddImageFileW(const WideText& path, int type, bool naturalSize);
    // The shell's icon of a file that exists; the path is cached with its index. On failure
    // the fallback when given, else -1.
    int AddShellIcon(std::string_view systemCodePagePath, UINT flags, std::optional<int> fallback = std::nullopt);
    int AddShellIconW(const WideText& path, UINT flags, std::optional<int> fallback = std::nullopt);
    // Exact match of the cached path.
    [[nodiscard]] int FindShellIcon(const WideText& name) const;
    // The shell icon of a file type (the file need not exist); the name is cached, also with -1.
    int AddFileTypeIcon(std::string_view nameOrExtension, UINT extraFlags);
    // Case does not count.
    [[nodiscard]] int FindFileTypeIcon(std::string_view name) const;
    int AddSpecialFolderIcon(int csidl, UINT extraFlags);

    bool CopyImage(HIMAGELIST destination, int destinationIndex, int sourceIndex, UINT flags);
    // A copy of the list that the caller owns.
    [[nodiscard]] ImageList Duplicate() const;
    bool ReplaceIcon(int index, HICON icon);
    bool Replace(int index, HBITMAP bitmap, HBITMAP mask);
    bool Remove(int index);
    [[nodiscard]] COLORREF BkColor() const;
    COLORREF SetBkColor(COLORREF colour);
    [[nodiscard]] UniqueIcon GetIcon(int index, UINT drawFlags) const;
    // The width; the height through the argument.
    int IconSize(int& height) const;
    bool SetIconSize(int width, int height);
    [[nodiscard]] int ImageCount() const;
    bool SetImageCount(UINT count);
    bool ImageInfo(int index, IMAGEINFO& info) const;
    bool DrawOnWindow(int index, HWND window, int x, int y, UINT style) const;
    bool Draw(int index, HDC dc, int x, int y, UINT style) const;
    bool DrawEx(int index, HDC dc, int x, int y, int width, int height, COLORREF background = CLR_NONE,
                COLORREF foreground = CLR_NONE, UINT style = ILD_NORMAL) const;
    // Given to toolbars and controls, which borrow it.
    [[nodiscard]] HIMAGELIST Handle() const { return list_; }

    bool BeginDrag(HWND window, int image, int x, int y);
    bool DragShowNolock(bool show);
    bool DragMove(int x, int y);
    bool EndDrag(HWND window);

private:
    int AddShellInfoIcon(HICON icon);

    HIMAGELIST list_ = nullptr;
    int hotSpotX_ = 0;
    int hotSpotY_ = 0;
    std::vector<WideText> shellIconNames_;
    std::vector<int> shellIconIndices_;
    std::vector<std::string> fileTypeNames_;
    std::vector<int> fileTypeIndices_;
};

// The program's shared lists, empty until their windows fill them.
extern ImageList gRecordTypeIcons;
extern ImageList gToolbarIcons;
extern ImageList gSponsorIcons;
#endif
