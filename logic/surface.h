#pragma once

#include "colour.h"

namespace zappomat {

// How drawn pixels combine with the surface.
enum class RasterMode : int {
    NotCopyPen = 4, // the pixel takes the inverse of the pen colour
    CopyPen = 13,   // the pixel takes the pen colour
};

// The window's drawing surface. Positions and sizes are in the surface's
// logical units; the outer window size is always in twips.
class Surface {
public:
    virtual ~Surface() = default;

    virtual float SurfaceWidth() const = 0;
    virtual float SurfaceHeight() const = 0;
    virtual int WindowWidth() const = 0;
    virtual int WindowHeight() const = 0;

    // Reads back exactly the value last written.
    virtual Rgb FillColour() const = 0;
    virtual void SetFillColour(Rgb colour) = 0;
    virtual void SetRasterMode(RasterMode mode) = 0;

    virtual void ClearSurface() = 0;
    virtual void DrawLine(double x1, double y1, double x2, double y2, Rgb colour) = 0;
    // Returns only once the disc is on the screen, as far as the display
    // system tells, so that a clock read right after it marks the disc's
    // appearance.
    virtual void DrawDisc(double cx, double cy, double radius) = 0;
    // At most how many milliseconds after ClearSurface or DrawDisc returns
    // its pixels may still be on their way to the screen: 0 where the
    // return marks the moment they show; more where a compositor takes
    // them up later and tells nobody when.
    virtual unsigned ShownWithin() const { return 0; }
};

} // namespace zappomat
