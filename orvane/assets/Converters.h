// The converters Orvane drives: xWMAEncode for sounds, texconv (or our own converter in
// Tools\) for textures. Outputs are written beside their target and put in its place only
// when the tool ended with code 0 and wrote a non-empty file of the expected kind.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <string>

// WAV -> XWM or XWM -> WAV (the encoder tells the direction from the two names). Without
// the encoder the "File not found!" message is shown. True when output holds the result;
// otherwise output is left as it was and reason says why.
bool EncodeXwma(const WideText& input, const WideText& output, std::wstring* reason = nullptr);

// Whether bytes start as a RIFF file of that form ("XWMA" or "WAVE").
[[nodiscard]] bool IsRiffOfForm(const WideText& file, const char* form);
#endif
