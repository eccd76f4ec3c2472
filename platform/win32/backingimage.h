#pragma once

#include "colour.h"

#include "win32.h"

namespace zappomat {

// A DIB section that holds what was drawn, at the screen's pixels, for
// painting to copy from. It only grows, up to a bound, so what lies
// outside a window made smaller is there when it grows again.
class BackingImage {
public:
    BackingImage();
    ~BackingImage();
    BackingImage(const BackingImage &) = delete;
    BackingImage &operator=(const BackingImage &) = delete;

    // At least `size`, but no more than `bound` beyond what it holds;
    // new pixels take `background`, and a `scale` other than 1 stretches
    // what was there (the window moved to a screen of another DPI).
    void Cover(SIZE wanted, SIZE bound, Rgb background, double scale = 1);

    bool Empty() const { return bitmap == nullptr; }
    HDC Dc() const { return dc; }
    SIZE Size() const { return size; }

private:
    HDC dc;
    HBITMAP bitmap = nullptr;
    HGDIOBJ original = nullptr;
    SIZE size{0, 0};
};

// GDI's colour for an 0xRRGGBB one.
inline COLORREF ToColorref(Rgb rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace zappomat
