#include "labelwidget.h"

#include "surfacewidget.h"

#include <QMouseEvent>

namespace zappomat {

LabelWidget::LabelWidget(SurfaceWidget &surface) : QLabel(&surface), surface(surface)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
    setAutoFillBackground(true);
    setMargin(0);
    setIndent(0);
}

void LabelWidget::SetCaption(const std::string &utf8)
{
    setText(QString::fromStdString(utf8));
}

std::string LabelWidget::Caption() const
{
    return text().toStdString();
}

// Stored in pixels, so a label keeps its place and size when the unit changes.
float LabelWidget::Left() const
{
    return static_cast<float>(surface.PixelsToUnitsX(pixels.x()));
}
float LabelWidget::Top() const
{
    return static_cast<float>(surface.PixelsToUnitsY(pixels.y()));
}
float LabelWidget::Width() const
{
    return static_cast<float>(surface.PixelsToUnitsX(pixels.width()));
}
float LabelWidget::Height() const
{
    return static_cast<float>(surface.PixelsToUnitsY(pixels.height()));
}

void LabelWidget::SetLeft(float units)
{
    pixels.moveLeft(surface.UnitsToPixelsX(units));
    Place();
}

void LabelWidget::SetTop(float units)
{
    pixels.moveTop(surface.UnitsToPixelsY(units));
    Place();
}

void LabelWidget::SetWidth(float units)
{
    pixels.setWidth(surface.UnitsToPixelsX(units));
    Place();
}

void LabelWidget::SetHeight(float units)
{
    pixels.setHeight(surface.UnitsToPixelsY(units));
    Place();
}

void LabelWidget::SetColours(Rgb text, Rgb back)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor::fromRgb(0xFF000000u | text));
    p.setColor(QPalette::Window, QColor::fromRgb(0xFF000000u | back));
    setPalette(p);
}

void LabelWidget::Place()
{
    setGeometry(pixels.toRect());
}

// A press is a press, unless it is the second press of a habitual double
// click, which stays with the label: labels show only while no disc awaits
// a response.
void LabelWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (OnPress && !surface.DoubleClicks().SecondPress(*event))
        OnPress(ButtonCode(event->button()));
}

// Qt's name for a press that follows the one before within the desktop's
// interval.
void LabelWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

} // namespace zappomat
