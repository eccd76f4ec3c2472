/*
 * Keeps an off-screen 32-bit image selected into its own memory DC and replaces it when the wanted
 * size or the scale calls for it. The old content is stretched into the new image before the old
 * one is freed.
 */
#include "backingimage.h"

#include <algorithm>
#include <cmath>

namespace zappomat {

BackingImage::BackingImage() : dc(CreateCompatibleDC(nullptr)) {}

BackingImage::~BackingImage()
{
    if (bitmap) {
        // GDI does not delete a bitmap that is still selected into a DC.
        SelectObject(dc, original);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
}

void BackingImage::Cover(SIZE wanted, SIZE bound, Rgb background, double scale)
{
    const auto scaled = [scale](LONG v) { return static_cast<LONG>(std::lround(v * scale)); };
    const SIZE kept{std::min(scaled(size.cx), bound.cx), std::min(scaled(size.cy), bound.cy)};
    // From 800x600 at scale 1.5 and bound 1000x1000, kept is 1000x900; wanting 1100x700 then gives
    // 1100x900.
    const SIZE next{std::max(wanted.cx, kept.cx), std::max(wanted.cy, kept.cy)};
    if (next.cx <= 0 || next.cy <= 0)
        return; // a window without pixels needs no image
    // Another scale needs a new image even at an equal size, since the content must be stretched.
    if (bitmap && next.cx == size.cx && next.cy == size.cy && scale == 1)
        return;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = next.cx;
    info.bmiHeader.biHeight = -next.cy; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP made = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!made)
        return; // out of memory: drawing keeps the image it has
    HDC target = CreateCompatibleDC(dc);
    HGDIOBJ before = SelectObject(target, made);
    HBRUSH fill = CreateSolidBrush(ToColorref(background));
    const RECT all{0, 0, next.cx, next.cy};
    FillRect(target, &all, fill);
    DeleteObject(fill);
    if (bitmap) {
        // Keep what was drawn where it was, in the window's own units.
        SetStretchBltMode(target, COLORONCOLOR);
        StretchBlt(target, 0, 0, scaled(size.cx), scaled(size.cy), dc, 0, 0, size.cx, size.cy,
                   SRCCOPY);
        SelectObject(dc, original);
        DeleteObject(bitmap);
    }
    // A bitmap can be selected into one DC at a time, so it leaves target before dc takes it.
    SelectObject(target, before);
    DeleteDC(target);
    bitmap = made;
    original = SelectObject(dc, bitmap);
    size = next;
}

} // namespace zappomat
