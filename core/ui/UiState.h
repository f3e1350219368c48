// Program-wide state that the UI toolkit reads: the shutdown flag and the UI font.
#pragma once

#include "core/text/WideText.h"

#include <atomic>

// 0 during the run, 1 from the first step of the main window's destruction on. Written by
// the UI thread and polled by the scan worker, hence atomic.
extern std::atomic<bool> gShuttingDown;

// The font chosen in the settings window; rich-edit writes take its face and size.
struct UiFont {
    int angle = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int sizePoints = 9;
    WideText face = W(u"宋体");
};
extern UiFont gUiFont;
