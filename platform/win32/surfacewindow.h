#pragma once

#include "backingimage.h"
#include "displaysync.h"
#include "habitualpresses.h"
#include "qpcclock.h"
#include "stampedtickcounter.h"
#include "surface.h"
#include "timerthread.h"

#include "win32.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace zappomat {

// The program's top-level window and its drawing surface. Drawings go to
// a backing DIB section at the screen's pixels, as large as the window
// has been (within its screen); WM_PAINT only copies from it, so what was
// drawn survives covering, minimising and resizing.
//
// Logical units start as twips on both axes (15 a pixel at 96 dpi, fewer
// at more); writing SurfaceWidth or SurfaceHeight redefines that axis's
// unit so the client area measures the value written; every resize
// returns both axes to twips.
class SurfaceWindow : public Surface {
public:
    SurfaceWindow(const std::string &caption, SIZE clientTwips);
    ~SurfaceWindow() override;
    SurfaceWindow(const SurfaceWindow &) = delete;
    SurfaceWindow &operator=(const SurfaceWindow &) = delete;

    HWND Handle() const { return window; }
    UINT Dpi() const { return dpi; }
    void Show();

    float SurfaceWidth() const override;
    float SurfaceHeight() const override;
    void SetSurfaceWidth(float units);
    void SetSurfaceHeight(float units);
    int WindowWidth() const override;
    int WindowHeight() const override;

    Rgb FillColour() const override { return fill; }
    void SetFillColour(Rgb colour) override { fill = colour; }
    void SetRasterMode(RasterMode mode) override { raster = mode; }
    void SetBackgroundColour(Rgb colour);
    void SetForegroundColour(Rgb colour) { foreground = colour; }
    // At 96 dpi; more pixels at more.
    void SetLineWidth(int pixels) { lineWidth = pixels; }

    void ClearSurface() override;
    void DrawLine(double x1, double y1, double x2, double y2, Rgb colour) override;
    void DrawDisc(double cx, double cy, double radius) override;

    // Conversions between logical units and the screen's pixels.
    double UnitsToPixelsX(double units) const { return units * pixelsPerUnitX; }
    double UnitsToPixelsY(double units) const { return units * pixelsPerUnitY; }
    double PixelsToUnitsX(double pixels) const { return pixels / pixelsPerUnitX; }
    double PixelsToUnitsY(double pixels) const { return pixels / pixelsPerUnitY; }

    // The tick counter for the handlers of this window's events: a reading
    // right after DrawDisc, or first in a press's handling, is the moment
    // the disc was shown or the press made.
    TickCounter &Ticks() { return ticks; }
    const HabitualPresses &Presses() const { return presses; }
    // The thread that keeps this window's timers and posts their ticks to it.
    TimerThread &Timers() { return timers; }
    // The moment the display reported for the last disc, once.
    std::optional<std::uint32_t> TakeShownMoment() { return std::exchange(shownMoment, {}); }

    // A mouse button code: 1 left, 2 right, 4 middle, 8 and 16 the extra ones.
    using PressHandler = std::function<void(std::int16_t button)>;
    PressHandler OnPress;
    // The second press of a habitual double click; without a handler it is no press.
    PressHandler OnSecondPress;
    std::function<void()> OnResize;
    // The window moved to a screen of another DPI: fonts to make anew.
    std::function<void(double scale)> OnDpiChange;
    std::function<void()> OnClose;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void Paint();
    void Resized();
    void DpiChanged(UINT newDpi, const RECT &suggested);
    void Press(std::int16_t button);
    bool EnsureImage(double scale = 1);
    void Repaint(const RECT &area);
    void Include(RECT area);
    HGDIOBJ Pen(Rgb colour, bool flat) const;
    SIZE ClientSize() const;
    void ReadClientSize();

    TimerThread timers;
    HWND window = nullptr;
    UINT dpi = 96;
    SIZE designTwips;
    SIZE client{0, 0};
    BackingImage image;
    // What was drawn since the last clear, in pixels: all that a clear has
    // to erase and repaint.
    RECT drawn{0, 0, 0, 0};
    double pixelsPerUnitX = 96.0 / 1440;
    double pixelsPerUnitY = 96.0 / 1440;
    Rgb background = 0;
    Rgb foreground = 0;
    Rgb fill = 0;
    int lineWidth = 1;
    RasterMode raster = RasterMode::CopyPen;
    QpcTickCounter clock;
    StampedTickCounter ticks{clock};
    std::optional<std::uint32_t> shownMoment;
    std::unique_ptr<DisplaySync> display;
    HabitualPresses presses{clock};
};

} // namespace zappomat
