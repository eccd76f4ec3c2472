#pragma once

#include "displaysync.h"
#include "doubleclickrule.h"
#include "drawingsurface.h"
#include "momenttimer.h"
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
// Logical units (of device-independent pixels) start as twips on both axes. Writing SurfaceWidth or
// SurfaceHeight redefines that axis's unit so the client area measures the
// value written; every resize returns both axes to twips.
class SurfaceWidget : public QWidget, public DrawingSurface {
public:
    explicit SurfaceWidget(QWidget *parent = nullptr);

    int WindowWidth() const override;
    int WindowHeight() const override;

    void SetBackgroundColour(Rgb colour);

    void ClearSurface() override;
    void DrawLine(double x1, double y1, double x2, double y2, Rgb colour) override;
    void DrawDisc(double cx, double cy, double radius) override;
    unsigned ShownWithin() const override { return display->ShownWithin(); }

    // Which presses are the second of a habitual double click, for this
    // window's controls.
    const DoubleClickRule &DoubleClicks() const { return doubleClicks; }

    // How long a disc stays on the screen unless cleared before: where the
    // display reports its frames, the clear is sent ahead so that it shows
    // on the frame nearest that, and the clear that comes then waits for
    // it. 0: a clear goes out when it comes.
    void SetDiscLifetime(int milliseconds) { discLifetime = milliseconds; }

    // Where the surface learns that a repaint reached the screen; chosen
    // for the platform the program runs on, replaced by a test's display.
    void UseDisplaySync(std::unique_ptr<DisplaySync> sync) { display = std::move(sync); }

protected:
    int PixelWidth() const override { return width(); }
    int PixelHeight() const override { return height(); }
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void Press(const QMouseEvent &event);
    void EnsureImage();
    void BeginDrawing(class QPainter &painter);
    void StampClear(std::optional<std::uint32_t> moment);
    void EraseDrawn();
    void SendClearAhead();

    QImage image;
    // What was drawn since the last clear, in device-independent pixels:
    // all that a clear has to erase and repaint.
    QRect drawn;
    Rgb background = Black;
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
