#pragma once

#include <algorithm>
#include <cmath>

namespace zappomat {

// A surface's logical units over its pixels, an axis each. Writing an
// axis's extent in units redefines its unit so the extent measures the
// value written.
class SurfaceUnits {
public:
    explicit SurfaceUnits(double pixelsPerUnit) : perUnitX(pixelsPerUnit), perUnitY(pixelsPerUnit)
    {}

    double UnitsToPixelsX(double units) const { return units * perUnitX; }
    double UnitsToPixelsY(double units) const { return units * perUnitY; }
    double PixelsToUnitsX(double pixels) const { return pixels / perUnitX; }
    double PixelsToUnitsY(double pixels) const { return pixels / perUnitY; }

protected:
    void RedefineX(int pixels, float units) { perUnitX = PerUnit(pixels, units, perUnitX); }
    void RedefineY(int pixels, float units) { perUnitY = PerUnit(pixels, units, perUnitY); }
    void ResetUnits(double pixelsPerUnit) { perUnitX = perUnitY = pixelsPerUnit; }

private:
    // A unit's size that makes `pixels` measure `units`. An empty axis
    // keeps a finite unit so that reading it back gives 0, not NaN.
    static double PerUnit(int pixels, float units, double current)
    {
        if (!(units > 0) || !std::isfinite(units))
            return current;
        return std::max(pixels, 1) / static_cast<double>(units);
    }

    double perUnitX;
    double perUnitY;
};

} // namespace zappomat
