#pragma once

#include "displaysync.h"
#include "doubleclickrule.h"
#include "momenttimer.h"
#include "stampedtickcounter.h"
#include "surface.h"
#include "systemtickcounter.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zappomat {

inline constexpr double TwipsPerPixel = 15; // at 96 dpi

// The window's drawing surface. Drawings go to a backing image at device
// resolution, as large as the window has been (within its screen);
// painting only copies the visible part, so what was drawn survives
// covering and resizing, shrinking and growing again included. The image
// is made by the first clear or drawing, so a window that shows only its
// labels does without.
//
// Logical units start as twips on both axes. Writing SurfaceWidth or
// SurfaceHeight redefines that axis's unit so the client area measures the
// value written; every resize returns both axes to twips.
class SurfaceWidget : public QWidget, public Surface {
public:
    explicit SurfaceWidget(QWidget *parent = nullptr);

    float SurfaceWidth() const override;
    float SurfaceHeight() const override;
    void SetSurfaceWidth(float units);
    void SetSurfaceHeight(float units);
    int WindowWidth() const override;
    int WindowHeight() const override;

    Rgb FillColour() const override { return fill; }
    void SetFillColour(Rgb colour) override { fill = colour; }
    void SetRasterMode(RasterMode mode) override { raster = mode; }
    RasterMode CurrentRasterMode() const { return raster; }
    void SetBackgroundColour(Rgb colour);
    void SetForegroundColour(Rgb colour) { foreground = colour; }
    Rgb ForegroundColour() const { return foreground; }
    void SetLineWidth(int pixels) { lineWidth = pixels; }
    int LineWidth() const { return lineWidth; }

    void ClearSurface() override;
    void DrawLine(double x1, double y1, double x2, double y2, Rgb colour) override;
    void DrawDisc(double cx, double cy, double radius) override;

    // Conversions between logical units and device-independent pixels.
    double UnitsToPixelsX(double units) const { return units * pixelsPerUnitX; }
    double UnitsToPixelsY(double units) const { return units * pixelsPerUnitY; }
    double PixelsToUnitsX(double pixels) const { return pixels / pixelsPerUnitX; }
    double PixelsToUnitsY(double pixels) const { return pixels / pixelsPerUnitY; }

    // The tick counter for the handlers of this surface's events: a
    // reading right after DrawDisc, or first in a press's handling, is the
    // moment the disc was shown or the press made.
    TickCounter &Ticks() { return ticks; }
    // While a press is handled: the moment it was made, where its event
    // tells it on the tick counter's clock.
    std::optional<std::uint32_t> PressMade() const { return pressMade; }
    // Which double clicks are habitual, for this window's controls.
    const DoubleClickRule &DoubleClicks() const { return doubleClicks; }
    // The moment the display reported for the last disc: for a timer that
    // counts from the disc's onset as its result does. A timer ignores a
    // moment older than its period, as a disc before the last one is.
    std::optional<std::uint32_t> ShownMoment() const { return shownMoment; }

    // How long a disc stays on the screen unless cleared before: where the
    // display reports its frames, the clear is sent ahead so that it shows
    // on the frame nearest that, and the clear that comes then waits for
    // it. 0: a clear goes out when it comes.
    void SetDiscLifetime(int milliseconds) { discLifetime = milliseconds; }

    // Where the surface learns that a repaint reached the screen; chosen
    // for the platform the program runs on, replaced by a test's display.
    void UseDisplaySync(std::unique_ptr<DisplaySync> sync) { display = std::move(sync); }

    // A mouse button code: 1 left, 2 right, 4 middle, higher for extra buttons.
    using PressHandler = std::function<void(std::int16_t button)>;
    PressHandler OnPress;
    // The second press of a habitual double click, read as a press is;
    // without a handler it is no press.
    PressHandler OnSecondPress;
    std::function<void()> OnResize;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void Press(const QMouseEvent &event, const PressHandler &handler);
    void EnsureImage();
    void BeginDrawing(class QPainter &painter);
    void StampShown(std::optional<std::uint32_t> moment);
    void EraseDrawn();
    void SendClearAhead();

    QImage image;
    // What was drawn since the last clear, in device-independent pixels:
    // all that a clear has to erase and repaint.
    QRect drawn;
    double pixelsPerUnitX = 1 / TwipsPerPixel;
    double pixelsPerUnitY = 1 / TwipsPerPixel;
    Rgb background = Black;
    Rgb foreground = Black;
    Rgb fill = Black;
    int lineWidth = 1;
    RasterMode raster = RasterMode::CopyPen;
    SystemTickCounter clock;
    StampedTickCounter ticks{clock};
    std::optional<std::uint32_t> shownMoment;
    std::optional<std::uint32_t> pressMade;
    int discLifetime = 0;
    MomentTimer clearAhead;
    // A clear sent ahead, not yet waited for.
    bool clearSent = false;
    std::unique_ptr<DisplaySync> display;
    DoubleClickRule doubleClicks;
};

// Qt's button values for left, right and middle are the codes the test
// procedure expects.
std::int16_t ButtonCode(Qt::MouseButton button);

} // namespace zappomat
