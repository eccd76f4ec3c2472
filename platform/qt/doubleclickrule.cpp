#include "doubleclickrule.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace zappomat {

DoubleClickRule::DoubleClickRule()
{
    QCoreApplication::instance()->installEventFilter(this);
}

// Every press reaches its window first, that of a double click as well,
// which Qt then follows with the double-click event at the same time.
bool DoubleClickRule::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
        const std::uint64_t time = static_cast<const QMouseEvent *>(event)->timestamp();
        // Unsigned: a clock that went back (a 32-bit server time's wrap)
        // gives a long interval, never a habitual one.
        if (latest)
            sincePrevious = time - *latest;
        latest = time;
    }
    return false;
}

// A double click whose press was not seen counts as a press: none is lost
// for want of knowing.
bool DoubleClickRule::Habitual(const QMouseEvent &doubleClick) const
{
    return latest == doubleClick.timestamp() && sincePrevious && *sincePrevious <= HabitualInterval;
}

} // namespace zappomat
