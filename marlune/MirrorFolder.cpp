/*
 * Keeps a window's temporary folders: Prepare makes a folder named after the process id and a
 * counter under MLTEMP in the temporary folder. MirrorFor maps an archive file name to one path
 * directly inside it. DeleteInBackground, WaitForDeletion and RemoveAll run deletions on threads
 * kept in pending_ and join them. MirrorFor returns nothing until Prepare has succeeded. RemoveAll
 * joins every worker before deleting the window folder.
 */
#include "MirrorFolder.h"

#include "core/files/FileInfo.h"
#include "core/files/FileSearch.h"
#include "core/files/PathHelpers.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace {

// A backslash is added only between a non-empty folder and the name. "C:\\" plus "x" gives
// "C:\\x", and an empty folder plus "x" gives "x".
std::u16string Join(std::u16string_view folder, std::u16string_view name)
{
    std::u16string out(folder);
    if (!out.empty() && out.back() != u'\\')
        out += u'\\';
    out += name;
    return out;
}

// wchar_t and char16_t are both 16 bits on Windows, so the cast reads the same code units.
const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

std::u16string FullPathOf(const std::u16string& path)
{
    std::u16string buffer(32768, u'\0');
    const DWORD n = GetFullPathNameW(Wide(path), DWORD(buffer.size()), reinterpret_cast<wchar_t*>(buffer.data()), nullptr);
    // When the buffer is too small, GetFullPathNameW returns the size it needs, including the
    // terminator. n at or above 32768 therefore means the path did not fit, and the result is
    // empty.
    if (n == 0 || n >= buffer.size())
        return {};
    buffer.resize(n);
    return buffer;
}

bool IsDots(const wchar_t* name) { return std::wstring_view(name) == L"." || std::wstring_view(name) == L".."; }

// Calls fn(name, attributes) for every entry of the folder but "." and "..".
template <class Fn>
void ForEachEntry(const std::u16string& folder, Fn fn)
{
    WIN32_FIND_DATAW data{};
    const std::u16string pattern = Join(folder, u"*");
    HANDLE find = FindFirstFileExW(Wide(pattern), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    // A missing folder gives INVALID_HANDLE_VALUE and no calls, so ListSubfolders of a missing
    // folder is empty.
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!IsDots(data.cFileName))
            fn(reinterpret_cast<const char16_t*>(data.cFileName), data.dwFileAttributes);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

bool IsFolder(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "C:\..." or "\\server\...": a relative folder would put the mirrors wherever the current
// folder happens to be.
bool IsAbsolutePath(std::u16string_view path)
{
    return (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') || path.starts_with(u"\\\\");
}

// Shared by every MirrorFolders in the process and atomic, so concurrent Prepare calls get
// different numbers. With the process id, it keeps two windows of one process apart.
std::atomic<int> gWindowFolderCount{0};

} // namespace

bool CreateFolderChain(const WideText& path)
{
    const std::u16string text = path.Str();
    if (text.empty())
        return false;
    if (CreateDirectoryW(Wide(text), nullptr))
        return true;
    // An existing path counts as success only when it is a folder. A file of that name gives
    // false.
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return IsFolder(text);
    if (GetLastError() != ERROR_PATH_NOT_FOUND)
        return false;
    const auto slash = text.find_last_of(u'\\');
    // Only a missing parent leads here. The text before the last backslash is made first, and
    // slash == 0 stops the recursion at a rooted "\\x". The final IsFolder accepts a folder that
    // some other caller created in between.
    if (slash == std::u16string::npos || slash == 0 || !CreateFolderChain(WideText(text.substr(0, slash))))
        return false;
    return CreateDirectoryW(Wide(text), nullptr) || IsFolder(text);
}

std::vector<WideText> ListSubfolders(const WideText& folder)
{
    std::vector<WideText> names;
    ForEachEntry(folder.Str(), [&](std::u16string_view name, DWORD attributes) {
        // Reparse points are skipped, so linked folders are not listed even though they carry the
        // directory bit.
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            names.emplace_back(name);
    });
    return names;
}

void DeleteMirrorFolder(const WideText& folder) { RemoveFolderTree(folder); }

void DeleteMirrorFolderThread(WideText folder) { DeleteMirrorFolder(folder); }

bool MirrorFolders::Prepare(const WideText& tempFolder)
{
    // Clears any earlier folders first, so a failed Prepare leaves both fields empty.
    RemoveAll();
    const std::u16string temp = tempFolder.View().empty() ? GetTempFolderWide().Str() : tempFolder.Str();
    if (!IsAbsolutePath(temp))
        return false;
    const std::u16string root = Join(FullPathOf(temp), u"MLTEMP");
    // For process 1234 on its third Prepare, this gives "<temp>\\MLTEMP\\1234-3". The counter
    // advances even when the creation below fails.
    const std::u16string own = Join(root, WideText::FromWide(std::to_wstring(GetCurrentProcessId()) + L"-" +
                                                             std::to_wstring(++gWindowFolderCount)).Str());
    if (!CreateFolderChain(WideText(own)))
        return false;
    root_ = WideText(root);
    windowFolder_ = WideText(own);
    return true;
}

std::optional<WideText> MirrorFolders::MirrorFor(const WideText& archiveName) const
{
    // Characters no file name may hold ("C:" would name a stream of the window folder).
    if (windowFolder_.View().empty() || archiveName.View().empty() ||
        archiveName.View().find_first_of(u"<>:\"/\\|?*") != std::u16string_view::npos)
        return std::nullopt;
    const std::u16string own = windowFolder_.Str();
    // The name is resolved to a full path so the checks below see the normalized result. For
    // example "..." resolves to the window folder itself, whose length fails the size check.
    const std::u16string full = FullPathOf(Join(own, archiveName.View()));
    // Strictly inside: the window folder, one "\", then one name.
    if (full.size() <= own.size() + 1 || !PathTextEqual(std::u16string_view(full).substr(0, own.size()), own) ||
        full[own.size()] != u'\\' || full.find_first_of(u"\\/", own.size() + 1) != std::u16string::npos)
        return std::nullopt;
    return WideText(full);
}

void MirrorFolders::DeleteInBackground(const WideText& mirror)
{
    // Waiting first means two workers never delete the same mirror at once.
    WaitForDeletion(mirror);
    pending_.push_back({mirror, std::thread(DeleteMirrorFolderThread, mirror)});
}

void MirrorFolders::WaitForDeletion(const WideText& mirror)
{
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Entries for this mirror are joined and removed. Entries whose thread is not joinable are
        // also dropped, and other running workers are left alone.
        if (PathTextEqual(it->folder.View(), mirror.View()) || !it->worker.joinable()) {
            if (it->worker.joinable())
                it->worker.join();
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

void MirrorFolders::RemoveAll()
{
    // Workers delete inside the window folder, so all of them are joined before that folder is
    // removed.
    for (Pending& p : pending_)
        if (p.worker.joinable())
            p.worker.join();
    pending_.clear();
    if (!windowFolder_.View().empty())
        DeleteMirrorFolder(windowFolder_);
    // Only when empty: other windows keep their folders in it.
    if (!root_.View().empty())
        RemoveDirectoryW(Wide(root_.Str()));
    root_ = {};
    windowFolder_ = {};
}
