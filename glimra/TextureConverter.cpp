// Orvane's texture converter for machines without texconv. It takes texconv's command line
// (-ft FORMAT "input" -o "folder"), writes folder\<input name>.<format> and ends with 0, or
// with 1 and the reason on stderr. D3DX writes the file, so the formats are the ones D3DX
// writes; textures load uncompressed because some writers take nothing else.
#include "Direct3DBackend.h"
#include "Graphics2DDevice.h"
#include "TextureViewState.h"
#include "core/files/FileIo.h"
#include "core/text/CodePage.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Parse only returns a Request when all three fields are non-empty.
struct Request {
    std::wstring format;  // upper case
    std::wstring input;
    std::wstring folder;
};

// D3DX's file format numbers by name.
constexpr std::pair<const wchar_t*, int> kFormats[] = {{L"BMP", 0}, {L"JPG", 1}, {L"TGA", 2}, {L"PNG", 3}, {L"DDS", 4},
                                                       {L"PPM", 5}, {L"DIB", 6}, {L"HDR", 7}, {L"PFM", 8}};

std::wstring Upper(std::wstring s)
{
    // ASCII-only case change; every other character passes through unchanged.
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return c >= L'a' && c <= L'z' ? c - 32 : c; });
    return s;
}

std::wstring Lower(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c + 32 : c; });
    return s;
}

std::optional<Request> Parse(const std::vector<std::wstring>& args, std::wstring& reason)
{
    Request r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        // Each option takes the next argument as its value; a repeated option keeps the last value
        // given.
        if (a == L"-ft" || a == L"-o") {
            if (i + 1 >= args.size()) {
                reason = a + L" needs a value";
                return std::nullopt;
            }
            (a == L"-ft" ? r.format : r.folder) = args[++i];
        } else if (!a.empty() && a[0] == L'-') {
            reason = L"unknown option " + a;
            return std::nullopt;
        } else if (r.input.empty()) {
            r.input = a;
        } else {
            reason = L"one input file only";
            return std::nullopt;
        }
    }
    if (r.input.empty() || r.format.empty() || r.folder.empty()) {
        reason = L"usage: -ft FORMAT \"input\" -o \"folder\"";
        return std::nullopt;
    }
    // Upper-cased so that -ft png matches the table's PNG.
    r.format = Upper(r.format);
    return r;
}

int Fail(const std::wstring& reason)
{
    // Writes the reason as UTF-8 plus a newline to the standard error handle and returns exit code
    // 1, so callers can return Fail(...) directly.
    std::string text = WideToUtf8(WideText::FromWide(reason, true)) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), DWORD(text.size()), &written, nullptr);
    return 1;
}

std::wstring FromUtf8(const std::string& text) { return Utf8ToWide(text, true).WStr(); }

int Convert(const Request& r)
{
    // The format is checked before the input is read, so an unknown format fails without touching
    // the file.
    const auto* format = std::find_if(std::begin(kFormats), std::end(kFormats),
                                      [&](const auto& f) { return r.format == f.first; });
    if (format == std::end(kFormats))
        return Fail(L"cannot write the format " + r.format);
    std::vector<std::uint8_t> bytes = ReadFileBytesWide(WideText::FromWide(r.input, true));
    // An empty file is reported the same way as one that cannot be read.
    if (bytes.empty())
        return Fail(r.input + L": cannot be read");
    // DX10-header DDS files are rejected before Direct3D is created, and the message names their
    // format.
    if (IsDx10Dds(bytes))
        return Fail(r.input + L": a DX10 texture in the format " + FromUtf8(Dx10FormatName(bytes)) +
                    L", which Direct3D 9 cannot read");
    // Fails both for a missing path and for a path that names a file.
    const DWORD folder = GetFileAttributesW(r.folder.c_str());
    if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(r.folder + L": no such folder");

    // The device needs a window; it is never shown.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvaneTextureConverter";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    if (!window)
        return Fail(L"cannot make a window for Direct3D");
    std::string why;
    // why receives the failure text if the device cannot be created on the hidden window.
    auto backend = Direct3DBackend::Create(window, BuildPresentation(false, 64, 64, 0, 0), nullptr, why);
    if (!backend)
        return Fail(FromUtf8(why));
    // Set before LoadTexture so that this load uses it.
    backend->SetLoadAsArgb(true);
    Graphics2DTextureLoad load = backend->LoadTexture(WideText::FromWide(r.input, true));
    if (!load.texture)
        return Fail(r.input + L": " + FromUtf8(load.reason));
    // Encoding reads the bound texture, so it is bound just for the encode and unbound straight
    // after, before load.texture is destroyed.
    backend->BindTexture(load.texture.get());
    Graphics2DEncodedImage image = backend->EncodeBoundTexture(format->second);
    backend->BindTexture(nullptr);
    if (!image.ok || image.bytes.empty())
        return Fail(r.input + L": " + FromUtf8(image.reason));

    // For example, -ft png on C:\in\rock.dds with -o D:\out writes D:\out\rock.png: the stem drops
    // the input's folder and extension, and the format is lower-cased.
    std::wstring name = std::filesystem::path(r.input).stem().wstring() + L"." + Lower(r.format);
    std::wstring output = r.folder;
    // back() is valid because Parse rejects an empty folder; a separator is added only when one is
    // missing.
    if (output.back() != L'\\' && output.back() != L'/')
        output += L'\\';
    output += name;
    if (!WriteFileBytesAtomic(WideText::FromWide(output, true), image.bytes))
        return Fail(output + L": cannot be written");
    return 0;
}

} // namespace

int wmain()
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    // Starts at 1 to skip the program name; if CommandLineToArgvW fails, args stays empty and
    // Parse reports the usage line.
    for (int i = 1; argv && i < count; ++i)
        args.emplace_back(argv[i]);
    LocalFree(argv);
    std::wstring reason;
    std::optional<Request> request = Parse(args, reason);
    return request ? Convert(*request) : Fail(reason);
}
