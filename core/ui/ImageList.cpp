/*
 * Wraps one system image list handle together with two caches: shell-icon paths and file-type
 * names, each kept as parallel vectors of name and image index. The Add methods load an image from
 * a file, the shell or a special folder and hand it to the list. For shell and file-type icons
 * they also record the index where it landed, so the Find methods can return it later without
 * asking the shell again. Release destroys the handle and empties every cache, and the destructor
 * calls it. IconFromIcoBytes builds an icon from the single image that FindIcoImage locates.
 */
#include "ImageList.h"

#include "core/text/CodePage.h"
#include "IcoDirectory.h"

#include <shellapi.h>
#include <shlobj.h>

#include <utility>

ImageList gRecordTypeIcons;
ImageList gToolbarIcons;
ImageList gSponsorIcons;

namespace {

// The resource version passed to CreateIconFromResource for icon data.
constexpr DWORD kIconResourceVersion = 0x30000;

// Converts with code page 0, the same page the narrow path overloads use.
std::wstring SystemWide(std::string_view text) { return CodePageToWide(text, 0).WStr(); }

} // namespace

UniqueIcon IconFromIcoBytes(std::span<const std::uint8_t> ico, std::uint32_t index)
{
    IcoImage image = FindIcoImage(ico, index);
    // Any directory error gives an empty icon without calling the system.
    if (image.error != IcoError::None)
        return {};
    // The system call does not write to the bytes despite its non-const parameter.
    return UniqueIcon(CreateIconFromResource(const_cast<PBYTE>(image.bytes.data()), DWORD(image.bytes.size()), TRUE,
                                             kIconResourceVersion));
}

// The members start at their defaults, so the Release inside the move assignment finds no list and
// only o's state is taken over.
ImageList::ImageList(ImageList&& o) noexcept { *this = std::move(o); }

ImageList& ImageList::operator=(ImageList&& o) noexcept
{
    if (this != &o) {
        // Destroys any list this object already owns so it does not leak. o is left with a null
        // handle, so its destructor does nothing.
        Release();
        list_ = std::exchange(o.list_, nullptr);
        hotSpotX_ = o.hotSpotX_;
        hotSpotY_ = o.hotSpotY_;
        shellIconNames_ = std::move(o.shellIconNames_);
        shellIconIndices_ = std::move(o.shellIconIndices_);
        fileTypeNames_ = std::move(o.fileTypeNames_);
        fileTypeIndices_ = std::move(o.fileTypeIndices_);
    }
    return *this;
}

bool ImageList::Create(int width, int height, UINT colourFlags, int initialCount, bool grow)
{
    if (list_)
        return false;
    // grow becomes the cGrow argument, 1 or 0.
    list_ = ImageList_Create(width, height, colourFlags, initialCount, grow ? 1 : 0);
    return list_ != nullptr;
}

void ImageList::Release()
{
    if (!list_)
        return;
    ImageList_Destroy(list_);
    list_ = nullptr;
    // The cached indices belong to the destroyed list, so they go with it.
    shellIconNames_.clear();
    shellIconIndices_.clear();
    fileTypeNames_.clear();
    fileTypeIndices_.clear();
}

int ImageList::AddIcon(HICON icon) { return ImageList_AddIcon(list_, icon); }

int ImageList::AddBitmap(HBITMAP bitmap, HBITMAP mask) { return ImageList_Add(list_, bitmap, mask); }

int ImageList::AddImageFile(std::string_view path, int type, bool naturalSize)
{
    return AddImageFileW(CodePageToWide(path, 0), type, naturalSize);
}

int ImageList::AddImageFileW(const WideText& path, int type, bool naturalSize)
{
    int cx = 0;
    int cy = 0;
    // Only a bitmap without naturalSize is loaded at the list's icon size. Otherwise cx and cy
    // stay 0, so LoadImageW keeps the file's own size; icons are always loaded that way.
    if (type == IMAGE_BITMAP && !naturalSize)
        ImageList_GetIconSize(list_, &cx, &cy);
    std::wstring file = path.WStr();
    if (type == IMAGE_BITMAP)
        return AddBitmap(UniqueBitmap(static_cast<HBITMAP>(
            LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, cx, cy, LR_LOADFROMFILE))));
    if (type == IMAGE_ICON)
        return AddIcon(UniqueIcon(static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE))));
    // Any type other than bitmap or icon adds nothing.
    return -1;
}

int ImageList::AddShellInfoIcon(HICON icon)
{
    // Takes ownership of the shell's icon, so it is destroyed after being added. A null icon gives
    // -1 and nothing is added.
    return icon ? AddIcon(UniqueIcon(icon)) : -1;
}

int ImageList::AddShellIcon(std::string_view path, UINT flags, std::optional<int> fallback)
{
    return AddShellIconW(CodePageToWide(path, 0), flags, fallback);
}

int ImageList::AddShellIconW(const WideText& path, UINT flags, std::optional<int> fallback)
{
    SHFILEINFOW info{};
    std::wstring file = path.WStr();
    int index = -1;
    // Both the call's result and the handle must be set. Only then is the path cached with its
    // index, which can still be -1 if the list refused the icon.
    if (SHGetFileInfoW(file.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info, flags | SHGFI_ICON) && info.hIcon) {
        index = AddShellInfoIcon(info.hIcon);
        shellIconIndices_.push_back(index);
        shellIconNames_.push_back(path);
    }
    // The fallback only replaces -1 on return; it is never cached.
    return index == -1 && fallback ? *fallback : index;
}

int ImageList::FindShellIcon(const WideText& name) const
{
    for (std::size_t i = 0; i < shellIconNames_.size(); ++i) {
        // Compares code units exactly, so paths that differ only in case do not match.
        if (shellIconNames_[i].Units() == name.Units())
            return shellIconIndices_[i];
    }
    return -1;
}

int ImageList::AddFileTypeIcon(std::string_view name, UINT extraFlags)
{
    SHFILEINFOW info{};
    // SHGFI_USEFILEATTRIBUTES makes the shell answer from the name and attribute alone. The result
    // is not checked: a failed call leaves hIcon null, and the index becomes -1.
    SHGetFileInfoW(SystemWide(name).c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                   SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | extraFlags);
    int index = AddShellInfoIcon(info.hIcon);
    // The name is stored narrow, as given, and converted again at every lookup.
    fileTypeNames_.emplace_back(name);
    fileTypeIndices_.push_back(index);
    return index;
}

int ImageList::FindFileTypeIcon(std::string_view name) const
{
    std::wstring wanted = SystemWide(name);
    for (std::size_t i = 0; i < fileTypeNames_.size(); ++i) {
        // CompareStringOrdinal with TRUE ignores case, so ".TXT" finds ".txt". If a name was added
        // twice, the first match in adding order wins.
        std::wstring cached = SystemWide(fileTypeNames_[i]);
        if (CompareStringOrdinal(cached.c_str(), int(cached.size()), wanted.c_str(), int(wanted.size()), TRUE) ==
            CSTR_EQUAL)
            return fileTypeIndices_[i];
    }
    return -1;
}

int ImageList::AddSpecialFolderIcon(int csidl, UINT extraFlags)
{
    PIDLIST_ABSOLUTE raw = nullptr;
    // A failed call or a null list gives -1 with nothing added.
    if (FAILED(SHGetFolderLocation(nullptr, csidl, nullptr, 0, &raw)) || !raw)
        return -1;
    UniqueItemIdList folder(raw);
    SHFILEINFOW info{};
    // With SHGFI_PIDL the first argument is the item id list, cast to a string pointer. folder
    // frees it only after this call. Special-folder icons are not cached.
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(folder.Get()), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                   SHGFI_ICON | SHGFI_SYSICONINDEX | SHGFI_PIDL | extraFlags);
    return AddShellInfoIcon(info.hIcon);
}

bool ImageList::CopyImage(HIMAGELIST destination, int destinationIndex, int sourceIndex, UINT flags)
{
    return ImageList_Copy(destination, destinationIndex, list_, sourceIndex, flags) != FALSE;
}

ImageList ImageList::Duplicate() const
{
    ImageList copy;
    // Only the handle is duplicated. The copy has no hot spot and empty caches, so its Find
    // methods return -1.
    copy.list_ = ImageList_Duplicate(list_);
    return copy;
}

bool ImageList::ReplaceIcon(int index, HICON icon) { return ImageList_ReplaceIcon(list_, index, icon) != -1; }
bool ImageList::Replace(int index, HBITMAP bitmap, HBITMAP mask)
{
    return ImageList_Replace(list_, index, bitmap, mask) != FALSE;
}
bool ImageList::Remove(int index) { return ImageList_Remove(list_, index) != FALSE; }
COLORREF ImageList::BkColor() const { return ImageList_GetBkColor(list_); }
COLORREF ImageList::SetBkColor(COLORREF colour) { return ImageList_SetBkColor(list_, colour); }
UniqueIcon ImageList::GetIcon(int index, UINT drawFlags) const { return UniqueIcon(ImageList_GetIcon(list_, index, drawFlags)); }

int ImageList::IconSize(int& height) const
{
    int width = 0;
    ImageList_GetIconSize(list_, &width, &height);
    return width;
}

bool ImageList::SetIconSize(int width, int height) { return ImageList_SetIconSize(list_, width, height) != FALSE; }
int ImageList::ImageCount() const { return ImageList_GetImageCount(list_); }
bool ImageList::SetImageCount(UINT count) { return ImageList_SetImageCount(list_, count) != FALSE; }
bool ImageList::ImageInfo(int index, IMAGEINFO& info) const { return ImageList_GetImageInfo(list_, index, &info) != FALSE; }

bool ImageList::DrawOnWindow(int index, HWND window, int x, int y, UINT style) const
{
    WindowDc dc(window);
    return Draw(index, dc.Get(), x, y, style);
}

bool ImageList::Draw(int index, HDC dc, int x, int y, UINT style) const
{
    return ImageList_Draw(list_, index, dc, x, y, style) != FALSE;
}

bool ImageList::DrawEx(int index, HDC dc, int x, int y, int width, int height, COLORREF background,
                       COLORREF foreground, UINT style) const
{
    return ImageList_DrawEx(list_, index, dc, x, y, width, height, background, foreground, style) != FALSE;
}

bool ImageList::BeginDrag(HWND window, int image, int x, int y)
{
    // The hot spot is stored so that DragMove can offset each later position by it.
    hotSpotX_ = x;
    hotSpotY_ = y;
    bool begun = ImageList_BeginDrag(list_, image, x, y) != FALSE;
    ImageList_DragEnter(window, hotSpotX_ + x, hotSpotY_ + y);
    return begun;
}

bool ImageList::DragShowNolock(bool show) { return ImageList_DragShowNolock(show) != FALSE; }
bool ImageList::DragMove(int x, int y) { return ImageList_DragMove(x + hotSpotX_, y + hotSpotY_) != FALSE; }

bool ImageList::EndDrag(HWND window)
{
    // The result of DragLeave is returned; EndDrag runs whatever that result was.
    bool left = ImageList_DragLeave(window) != FALSE;
    ImageList_EndDrag();
    return left;
}
