/*
 * Turns one chunk of little-endian 16-bit samples into line, point and ellipse shapes for one
 * frame of the level display, in one of four modes chosen by LevelDisplayShapes. Heights are
 * scaled by e = height / 65535, so the full sample range spans the canvas height. Only mode 3
 * changes the canvas: it flips side as it lays out columns and draws from random, so one frame's
 * output depends on the frames before it.
 */
#include "LevelDisplay.h"

#include <cmath>
#include <cstdlib>

namespace {

int SampleAt(std::span<const std::uint8_t> chunk, std::size_t byte)
{
    // Joins two bytes low first and reads them as signed, so bytes 00 80 give -32768; the caller
    // must keep byte + 1 inside the chunk.
    return std::int16_t(chunk[byte] | chunk[byte + 1] << 8);
}

void BarsFromBottom(std::span<const std::uint8_t> chunk, const LevelCanvas& c, double e, std::vector<LevelShape>& out)
{
    int x = 0;
    bool second = false;
    int a = 0;
    // Steps 4 bytes, one stereo frame, and reads only its first sample. Frames pair up so each
    // column sums two magnitudes: 1000 and 3000 at height 100 give y2 = int(100 - 8000 * 100 /
    // 65535), which is 87.
    for (std::size_t at = 0; at + 1 < chunk.size() && x < c.width; at += 4) {
        const int v = std::abs(SampleAt(chunk, at));
        if (!second) {
            a = v;
        } else {
            out.push_back({LevelShape::Line, x, c.backHeight, x, int(c.height - (a + v) * e * 2)});
            ++x;
        }
        second = !second;
    }
}

void TwoTraces(std::span<const std::uint8_t> chunk, const LevelCanvas& c, double e, std::vector<LevelShape>& out)
{
    std::size_t at = 0;
    double previous = 0;
    // Each point uses the previous frame's value, so the first point sits at -e * 13107. The
    // second loop carries on from where the first stopped, so the two traces show consecutive
    // stretches of the chunk.
    for (int x = 0; x < c.width && at + 1 < chunk.size(); ++x) {
        out.push_back({LevelShape::Point, x, int(previous - e * 13107)});
        previous = (SampleAt(chunk, at) + 32768) * e;
        at += 4;
    }
    for (int x = 0; x < c.width && at + 1 < chunk.size(); ++x, at += 4)
        out.push_back({LevelShape::Point, x, int((SampleAt(chunk, at) + 32768) * e + e * 13107)});
}

void BarsAboutTheMiddle(std::span<const std::uint8_t> chunk, const LevelCanvas& c, double e,
                        std::vector<LevelShape>& out)
{
    // The zero line, about half the height; each column reaches up by one frame's magnitude and
    // down by the next one's.
    const int middle = int(e * 32768);
    int x = 0;
    bool second = false;
    double up = 0;
    for (std::size_t at = 0; at + 1 < chunk.size() && x < c.width; at += 4) {
        const double v = std::abs(SampleAt(chunk, at)) * e;
        if (!second) {
            up = v;
        } else {
            out.push_back({LevelShape::Line, x, int(middle - up), x, int(middle + v)});
            ++x;
        }
        second = !second;
    }
}

void LevelBins(std::span<const std::uint8_t> chunk, LevelCanvas& c, std::vector<LevelShape>& out)
{
    const int w = c.width;
    const std::size_t samples = chunk.size() / 2;
    if (w <= 0 || samples == 0 || c.peakLevel <= 0)
        return;
    // Integer division, so 32767 / 100 columns gives a step of 327, and sample 1000 lands in bin
    // (1000 + 326) / 327 = 4.
    const int step = c.peakLevel / w;
    std::vector<double> bins(std::size_t(w) + 1, 0.0);
    const double share = double(c.height) / double(samples);
    int loud = 0;
    for (std::size_t s = 0; s < samples; ++s) {
        const int v = std::abs(SampleAt(chunk, s * 2));
        // Magnitudes below 33 are ignored, and a step of 0 (peakLevel below width) bins nothing.
        if (v < 33 || step <= 0)
            continue;
        const int bin = (v + step - 1) / step;  // the first bin whose top reaches v
        if (bin > w)
            continue;
        // Each hit adds share * bin, so a bar grows with both its count and its bin index.
        bins[std::size_t(bin)] += share * bin;
        if (bin > 0.7 * w)
            ++loud;
    }
    // A ring is drawn when more than one sample lands above 70% of the bins. Its width is that
    // count, or a random pick within 20 below backWidth when the count is wider than the back
    // canvas.
    if (loud > 1) {
        int ringWidth = loud;
        if (loud > c.backWidth) {
            std::uniform_int_distribution<int> pick(c.backWidth - 20, c.backWidth);
            ringWidth = pick(c.random);
        }
        const int ringHeight = int(ringWidth * (double(c.height) / c.peakLevel) * step);
        const int cx = c.backWidth / 2;
        const int cy = c.backHeight / 2;
        out.push_back({LevelShape::Ellipse, cx - ringWidth / 2, cy - ringHeight / 2, cx - ringWidth / 2 + ringWidth,
                       cy - ringHeight / 2 + ringHeight, 2});
    }
    // Low levels stand in the middle, each next bin one column further out on alternate sides.
    int x = w / 2 - 1;
    // Columns spread out from w / 2 - 1 with growing jumps. For w = 10, starting with side false,
    // x runs 4, 5, 3, 6, and so on.
    for (int i = 1; i <= w; ++i) {
        if (i > 1) {
            c.side = !c.side;
            x += c.side ? (i - 1) : -(i - 1);
        }
        out.push_back({LevelShape::Line, x, c.backHeight, x, int(c.backHeight - bins[std::size_t(i)])});
    }
}

} // namespace

std::vector<LevelShape> LevelDisplayShapes(std::span<const std::uint8_t> chunk, int bitsPerSample, int mode,
                                           LevelCanvas& canvas)
{
    std::vector<LevelShape> shapes;
    // Only 16-bit samples are drawn: other sizes read as 16-bit would show noise.
    if (bitsPerSample != 16 || canvas.width <= 0 || canvas.height <= 0)
        return shapes;
    const double e = canvas.height / 65535.0;
    switch (mode) {
    case 0:
        BarsFromBottom(chunk, canvas, e, shapes);
        break;
    case 1:
        TwoTraces(chunk, canvas, e, shapes);
        break;
    case 2:
        BarsAboutTheMiddle(chunk, canvas, e, shapes);
        break;
    case 3:
        LevelBins(chunk, canvas, shapes);
        break;
    default:
        break;
    }
    return shapes;
}
