#pragma once

#include "label.h"
#include "surfaceunits.h"

namespace zappomat {

// A label placed in its surface's logical units. Its place is kept in
// pixels, so a label keeps its place and size when the unit changes.
class PlacedLabel : public Label {
public:
    explicit PlacedLabel(const SurfaceUnits &units) : units(units) {}

    float Left() const { return static_cast<float>(units.PixelsToUnitsX(at.x)); }
    float Top() const { return static_cast<float>(units.PixelsToUnitsY(at.y)); }
    float Width() const { return static_cast<float>(units.PixelsToUnitsX(at.w)); }
    float Height() const override { return static_cast<float>(units.PixelsToUnitsY(at.h)); }
    void SetLeft(float value) { Move(at.x, units.UnitsToPixelsX(value)); }
    void SetTop(float value) { Move(at.y, units.UnitsToPixelsY(value)); }
    void SetWidth(float value) { Move(at.w, units.UnitsToPixelsX(value)); }
    void SetHeight(float value) { Move(at.h, units.UnitsToPixelsY(value)); }

protected:
    // Puts the label where its pixels, unrounded, now say.
    virtual void Place(double x, double y, double w, double h) = 0;
    // The same place on a screen with `scale` times the pixels.
    void Rescale(double scale)
    {
        at = Pixels{at.x * scale, at.y * scale, at.w * scale, at.h * scale};
        Place(at.x, at.y, at.w, at.h);
    }

private:
    void Move(double &edge, double pixels)
    {
        edge = pixels;
        Place(at.x, at.y, at.w, at.h);
    }

    struct Pixels {
        double x, y, w, h;
    };

    const SurfaceUnits &units;
    Pixels at{0, 0, 0, 0};
};

} // namespace zappomat
