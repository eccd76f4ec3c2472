#include "surfacewidget.h"

#include "displaysyncchoice.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>

#include <limits>

namespace zappomat {

namespace {

QColor ToQColor(Rgb rgb)
{
    return QColor::fromRgb(0xFF000000u | rgb);
}

// More than any window: a clear erases all of it.
constexpr int Everywhere = std::numeric_limits<int>::max() / 2;

} // namespace

std::int16_t ButtonCode(Qt::MouseButton button)
{
    return static_cast<std::int16_t>(button);
}

SurfaceWidget::SurfaceWidget(QWidget *parent)
    : QWidget(parent), DrawingSurface(std::make_unique<SystemTickCounter>(), 1 / TwipsPerPixel),
      display(MakeDisplaySync(*this))
{
    // The backing image covers every pixel: no background erase needed.
    setAttribute(Qt::WA_OpaquePaintEvent);
    clearAhead.OnTick = [this] { SendClearAhead(); };
}

int SurfaceWidget::WindowWidth() const
{
    return static_cast<int>(window()->frameGeometry().width() * TwipsPerPixel);
}

int SurfaceWidget::WindowHeight() const
{
    return static_cast<int>(window()->frameGeometry().height() * TwipsPerPixel);
}

void SurfaceWidget::SetBackgroundColour(Rgb colour)
{
    background = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(colour));
    setPalette(p);
    // The next clear erases all to the new colour. Before the first drawing
    // the window shows it already: the first clear then has nothing to show
    // and no frame to wait for.
    if (!image.isNull())
        drawn = QRect(0, 0, Everywhere, Everywhere);
}

void SurfaceWidget::EnsureImage()
{
    const qreal ratio = devicePixelRatioF();
    // What lies outside a window made smaller is kept for when it grows
    // again, as nothing redraws it: the image keeps the largest size the
    // window has had, but no more of it than the screen's size.
    QSize kept;
    if (!image.isNull()) {
        kept = (image.deviceIndependentSize() * ratio).toSize();
        if (const QScreen *s = screen())
            kept = kept.boundedTo((QSizeF(s->size()) * ratio).toSize());
    }
    const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(kept);
    if (image.size() == pixels && image.devicePixelRatio() == ratio)
        return;
    QImage resized(pixels, QImage::Format_RGB32);
    resized.setDevicePixelRatio(ratio);
    resized.fill(ToQColor(background));
    if (!image.isNull() && !resized.isNull()) {
        // Keep what was drawn where it was, in device-independent pixels.
        QPainter painter(&resized);
        painter.drawImage(QPointF(0, 0), image);
    }
    image = std::move(resized);
}

void SurfaceWidget::BeginDrawing(QPainter &painter)
{
    painter.begin(&image);
    painter.setCompositionMode(CurrentRasterMode() == RasterMode::NotCopyPen
                                   ? QPainter::RasterOp_NotSource
                                   : QPainter::CompositionMode_Source);
}

void SurfaceWidget::ClearSurface()
{
    clearAhead.Stop();
    if (clearSent) {
        // Sent ahead for its frame: what is left is the wait.
        clearSent = false;
        StampClear(display->WaitUntilShown());
        return;
    }
    EnsureImage();
    if (image.isNull())
        return; // an empty window has no pixels, and a painter on none warns
    if (drawn.isEmpty())
        return;
    // On the screen before whatever the caller does next: a message box, the
    // labels or the chart must not show with the disc still beside them.
    // The timed paths read the clock before they clear.
    display->BeforeRepaint();
    EraseDrawn();
    // As after a disc: a reading right after the clear is when it showed.
    StampClear(display->WaitUntilShown());
}

void SurfaceWidget::EraseDrawn()
{
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(drawn, ToQColor(background));
    painter.end();
    repaint(drawn & rect());
    drawn = QRect();
}

// The disc's clear, on its way to the frame it is to show on; the test
// still closes the trial, and clears, when its window ends.
void SurfaceWidget::SendClearAhead()
{
    if (drawn.isEmpty() || image.isNull())
        return;
    display->NextRepaintIsTimed();
    display->BeforeRepaint();
    EraseDrawn();
    display->SendRepaint();
    clearSent = true;
}

void SurfaceWidget::DrawLine(double x1, double y1, double x2, double y2, Rgb colour)
{
    EnsureImage();
    if (image.isNull())
        return; // an empty window has no pixels, and a painter on none warns
    const QPointF from(UnitsToPixelsX(x1), UnitsToPixelsY(y1));
    const QPointF to(UnitsToPixelsX(x2), UnitsToPixelsY(y2));
    QPainter painter;
    BeginDrawing(painter);
    // Flat caps: a line is exactly as long as its end points say.
    painter.setPen(QPen(ToQColor(colour), LineWidth(), Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(from, to);
    painter.end();
    const int margin = LineWidth() + 1;
    const QRect area = QRectF(from, to).normalized().toAlignedRect().adjusted(-margin, -margin,
                                                                              margin, margin);
    drawn |= area;
    update(area);
}

void SurfaceWidget::DrawDisc(double cx, double cy, double radius)
{
    EnsureImage();
    if (image.isNull())
        return; // an empty window has no pixels, and a painter on none warns
    const QPointF centre(UnitsToPixelsX(cx), UnitsToPixelsY(cy));
    // With different units on the two axes the vertical one sizes the
    // disc, which keeps it within the window's height.
    const double r = UnitsToPixelsY(radius);
    QPainter painter;
    BeginDrawing(painter);
    painter.setPen(QPen(ToQColor(ForegroundColour()), LineWidth()));
    painter.setBrush(ToQColor(FillColour()));
    painter.drawEllipse(centre, r, r);
    painter.end();
    const double reach = r + LineWidth() + 1;
    const QRect area =
        QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach).toAlignedRect();
    drawn |= area;
    // Painted, and on the screen before this returns, so that the caller's
    // next tick reading is the moment the disc shows: the display's own
    // report of that moment where it gives one, else the clock.
    display->NextRepaintIsTimed();
    display->BeforeRepaint();
    repaint(area);
    MarkShown(display->WaitUntilShown());
    if (discLifetime > 0 && ShownMoment()) {
        if (const auto begin = display->RepaintBeginFor(std::int64_t{discLifetime} * 1000))
            clearAhead.StartAt(*begin);
    }
}

// As after a disc: a reading right after the clear is when it showed.
void SurfaceWidget::StampClear(std::optional<std::uint32_t> moment)
{
    if (moment)
        Stamps().Stamp(*moment);
    else
        Stamps().Unstamp();
}

void SurfaceWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (image.isNull()) {
        // Nothing drawn yet: the start screen needs no image of its own.
        painter.fillRect(event->rect(), ToQColor(background));
        return;
    }
    EnsureImage();
    const qreal ratio = image.devicePixelRatio();
    for (const QRect &r : event->region()) {
        const QRectF source(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
        painter.drawImage(QRectF(r), image, source);
    }
}

void SurfaceWidget::resizeEvent(QResizeEvent *)
{
    ResetUnits(1 / TwipsPerPixel);
    if (!image.isNull())
        EnsureImage();
    if (OnResize)
        OnResize();
}

void SurfaceWidget::mousePressEvent(QMouseEvent *event)
{
    Press(*event);
}

// Qt delivers a press that follows the one before within the desktop's
// double-click interval as this event instead of a press.
void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    Press(*event);
}

void SurfaceWidget::Press(const QMouseEvent &event)
{
    const PressHandler &handler = doubleClicks.SecondPress(event) ? OnSecondPress : OnPress;
    // The press's reading is the moment the input system stamped on it,
    // however long it then waited in the queues, where that measured better.
    const auto stamp = static_cast<std::uint32_t>(event.timestamp());
    SetPressMade(display->PressTimesOnTickClock() ? Stamps().MadeAt(stamp) : std::nullopt);
    if (display->PressesCarryTheirTime())
        Stamps().Stamp(stamp);
    else
        Stamps().Unstamp(); // a clear's moment is no press's
    if (handler)
        handler(ButtonCode(event.button()));
    Stamps().Unstamp();
    SetPressMade(std::nullopt);
}

} // namespace zappomat
