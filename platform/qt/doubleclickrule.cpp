#include "doubleclickrule.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace zappomat {

DoubleClickRule::DoubleClickRule()
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool DoubleClickRule::eventFilter(QObject *watched, QEvent *event)
{
    // A physical press reaches its window once, as a press even where Qt
    // follows it with a double click; Qt then hands the same press on to
    // the widget under it and maybe its parents, which must not count
    // again: fed twice, a press would pair with itself.
    if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
        const auto &press = *static_cast<const QMouseEvent *>(event);
        const QPoint place = press.globalPosition().toPoint();
        const int reach = QGuiApplication::styleHints()->mouseDoubleClickDistance();
        const bool second = pairing.Press(static_cast<std::int16_t>(press.button()),
                                          static_cast<std::uint32_t>(press.timestamp()),
                                          {place.x(), place.y()}, {reach, reach});
        latest = Verdict{press.timestamp(), press.button(), second};
    }
    return false;
}

// A press that did not come through a window counts as a press: none is
// lost for want of knowing.
bool DoubleClickRule::SecondPress(const QMouseEvent &press) const
{
    return latest && latest->second && latest->time == press.timestamp()
           && latest->button == press.button();
}

} // namespace zappomat
