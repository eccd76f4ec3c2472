#pragma once

#include "doubleclickpairing.h"

#include <QObject>
#include <Qt>

#include <cstdint>
#include <optional>

class QMouseEvent;

namespace zappomat {

// The program's own double-click rule on Qt's presses. Qt delivers a press
// to a widget as a double click when it follows the press before it with
// the same button within the desktop's interval and distance, and as a
// plain press otherwise; the two say nothing of a habitual double click at
// a long desktop interval, since Qt's pairing starts afresh after each
// double click. So every physical press is judged here, in order, as it
// reaches one of the application's windows, whichever window it went to,
// at the desktop's double-click distance; and a widget asks for the verdict
// of the press it handles, whatever Qt called it.
class DoubleClickRule : public QObject {
public:
    DoubleClickRule();

    // Whether the press a widget handles, as a press or as a double click,
    // is the second press of a habitual double click.
    bool SecondPress(const QMouseEvent &press) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DoubleClickPairing pairing;
    struct Verdict {
        std::uint64_t time;
        Qt::MouseButton button;
        bool second;
    };
    // The latest physical press's.
    std::optional<Verdict> latest;
};

} // namespace zappomat
