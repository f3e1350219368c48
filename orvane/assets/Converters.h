// The converters Orvane drives: xWMAEncode for sounds, texconv (or our own converter in
// Tools\) for textures. Outputs are written beside their target and put in its place only
// when the tool ended with code 0 and wrote a non-empty file of the expected kind.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <string>

// WAV -> XWM or XWM -> WAV (the encoder tells the direction from the two names). Without
// the encoder the "File not found!" message is shown and reason is left as it was. True when
// output holds the result; otherwise output is left as it was and reason says why (the
// encoder's own words included), for the caller to show.
bool EncodeXwma(const WideText& input, const WideText& output, std::wstring* reason = nullptr);

// Whether bytes start as a RIFF file of that form ("XWMA" or "WAVE").
[[nodiscard]] bool IsRiffOfForm(const WideText& file, const char* form);

// The current game's temporary work folder (the system's temporary folder + "OrvTemp" when
// no game is chosen), without a final "\".
[[nodiscard]] std::wstring TemporaryWorkFolder();

// Our own texture converter, built into Tools\ beside Orvane.exe: it takes texconv's
// command line and writes what Direct3D 9 can write (under wine: BMP, JPG, PNG, DIB).
inline constexpr wchar_t kTextureConverterName[] = L"TextureConverter.exe";
// The texture converter found last; used again while the file exists.
extern WideText gTexconvPath;

// texconv by that file name: Tools\ in the run folder, the run folder, then the first *.exe
// under the run folder whose name matches ignoring case (searched afresh each time).
bool FindTexconv(const WideText& name, WideText& path);

// Converts the texture input to format ("BMP", "PNG", "JPG", "TGA", "HDR", "PFM") with
// texconv, or with our own converter when there is no texconv, and puts the result at
// output. output is replaced only when the converter ended with code 0 and wrote a
// non-empty file; otherwise it is left as it was, and the failure is shown once, naming
// output and the reason (also given back in reason). Callers report nothing more.
bool ConvertTexture(const WideText& input, const WideText& format, const WideText& output,
                    std::wstring* reason = nullptr);
#endif
