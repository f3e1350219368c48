// The shapes of one frame of the music level display, worked out from a chunk of samples;
// the window code draws them (LevelDisplayGdi).
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

struct LevelShape {
    enum Kind { Line, Point, Ellipse } kind = Line;
    // Line: (x1, y1) to (x2, y2); Point: (x1, y1); Ellipse: the bounding box.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int penWidth = 1;
};

// What a frame draws on besides the chunk; side and random carry over between frames.
struct LevelCanvas {
    int width = 0;       // W, H: the front canvas
    int height = 0;
    int backWidth = 0;   // the back canvas
    int backHeight = 0;
    int peakLevel = 0x7FFF;
    bool side = false;   // mode 3: the side of the last step
    std::minstd_rand random{1};
};

// Modes 0 bars from the bottom, 1 two traces of points, 2 bars about the middle, 3 level
// bins and a ring; anything else, and data that is not 16-bit, draws nothing.
[[nodiscard]] std::vector<LevelShape> LevelDisplayShapes(std::span<const std::uint8_t> chunk, int bitsPerSample,
                                                         int mode, LevelCanvas& canvas);
