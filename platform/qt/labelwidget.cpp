#include "labelwidget.h"

#include "surfacewidget.h"

#include <QMouseEvent>

namespace zappomat {

LabelWidget::LabelWidget(SurfaceWidget &surface)
    : QLabel(&surface), PlacedLabel(surface), surface(surface)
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

void LabelWidget::SetColours(Rgb text, Rgb back)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor::fromRgb(0xFF000000u | text));
    p.setColor(QPalette::Window, QColor::fromRgb(0xFF000000u | back));
    setPalette(p);
}

// The design face first, then faces with its metrics that Linux
// distributions ship, so that the result line fits the label's width.
void LabelWidget::SetFont(const char *face, double points)
{
    QFont font;
    font.setFamilies({QString::fromLatin1(face), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    font.setPointSizeF(points);
    font.setBold(true);
    setFont(font);
}

void LabelWidget::Place(double x, double y, double w, double h)
{
    setGeometry(QRectF(x, y, w, h).toRect());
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
