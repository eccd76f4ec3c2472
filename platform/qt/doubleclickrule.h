#pragma once

#include <QObject>

#include <cstdint>
#include <optional>

class QMouseEvent;

namespace zappomat {

// Qt delivers a press as a double click when it follows the press before
// it with the same button within the desktop's double-click interval,
// which people with slower hands set to a second or more. The program
// draws its own, fixed line: a double click is the second press of a
// habitual one only within HabitualInterval of the press before it,
// wherever that press went (a message box's OK included); a later one is
// a press like any other. The times are the presses' own, learnt from the
// events as they reach the application's windows.
class DoubleClickRule : public QObject {
public:
    static constexpr std::uint64_t HabitualInterval = 400; // ms

    DoubleClickRule();

    // Whether a double-click event is the second press of a habitual double click.
    bool Habitual(const QMouseEvent &doubleClick) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The latest press's time, and how long after the one before it it came.
    std::optional<std::uint64_t> latest;
    std::optional<std::uint64_t> sincePrevious;
};

} // namespace zappomat
