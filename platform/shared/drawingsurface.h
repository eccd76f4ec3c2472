#pragma once

#include "stampedtickcounter.h"
#include "surface.h"
#include "surfaceunits.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zappomat {

// What every front end's drawing surface keeps alike: its units, the pen
// and fill the test procedure sets, the tick counter its events are read
// on, and the handlers of its events.
class DrawingSurface : public Surface, public SurfaceUnits {
public:
    float SurfaceWidth() const override { return static_cast<float>(PixelsToUnitsX(PixelWidth())); }
    float SurfaceHeight() const override
    {
        return static_cast<float>(PixelsToUnitsY(PixelHeight()));
    }
    void SetSurfaceWidth(float units) { RedefineX(PixelWidth(), units); }
    void SetSurfaceHeight(float units) { RedefineY(PixelHeight(), units); }

    Rgb FillColour() const override { return fill; }
    void SetFillColour(Rgb colour) override { fill = colour; }
    void SetRasterMode(RasterMode mode) override { raster = mode; }
    RasterMode CurrentRasterMode() const { return raster; }
    void SetForegroundColour(Rgb colour) { foreground = colour; }
    Rgb ForegroundColour() const { return foreground; }
    // At 96 dpi; as many more pixels as the screen has more.
    void SetLineWidth(int pixels) { lineWidth = pixels; }
    int LineWidth() const { return lineWidth; }

    // The tick counter for the handlers of this surface's events: a
    // reading right after DrawDisc, or first in a press's handling, is the
    // moment the disc was shown or the press made.
    TickCounter &Ticks() { return ticks; }
    // The moment the display reported for the last disc: for a timer that
    // counts from the disc's onset as its result does. A timer ignores a
    // moment older than its period, as a disc before the last one is.
    std::optional<std::uint32_t> ShownMoment() const { return shownMoment; }
    // While a press is handled: the moment it was made, where its event
    // tells it on the tick counter's clock, to hold against a disc's.
    std::optional<std::uint32_t> PressMade() const { return pressMade; }

    // A mouse button code: 1 left, 2 right, 4 middle, higher for extra buttons.
    using PressHandler = std::function<void(std::int16_t button)>;
    PressHandler OnPress;
    // The second press of a habitual double click, read as a press is;
    // without a handler it is no press.
    PressHandler OnSecondPress;
    std::function<void()> OnResize;

protected:
    DrawingSurface(std::unique_ptr<TickCounter> clock, double pixelsPerUnit)
        : SurfaceUnits(pixelsPerUnit), clock(std::move(clock))
    {}

    // The drawing area's extent in the pixels the units are of.
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
    // The clock itself, unstamped.
    TickCounter &Clock() { return *clock; }
    StampedTickCounter &Stamps() { return ticks; }
    // Where the display reported the disc's repaint shown, that moment is
    // the next tick reading's and ShownMoment's; else neither has one.
    void SetPressMade(std::optional<std::uint32_t> moment) { pressMade = moment; }
    void MarkShown(std::optional<std::uint32_t> moment)
    {
        shownMoment = moment;
        if (moment)
            ticks.Stamp(*moment);
        else
            ticks.Unstamp();
    }

private:
    std::unique_ptr<TickCounter> clock;
    StampedTickCounter ticks{*clock};
    std::optional<std::uint32_t> shownMoment;
    std::optional<std::uint32_t> pressMade;
    Rgb foreground = 0;
    Rgb fill = 0;
    int lineWidth = 1;
    RasterMode raster = RasterMode::CopyPen;
};

} // namespace zappomat
