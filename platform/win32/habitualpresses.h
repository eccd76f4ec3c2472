#pragma once

#include "doubleclickpairing.h"
#include "tickcounter.h"

#include "win32.h"

#include <cstdint>

namespace zappomat {

// The program's own double-click rule on Windows' presses. Every press the
// program's windows get arrives as a press (no double-click messages), and
// each is judged in order as the thread takes it from its queue, whichever
// window it went to (a message box's OK included), through a mouse hook
// that times it with the tick counter there.
class HabitualPresses {
public:
    explicit HabitualPresses(TickCounter &clock);
    ~HabitualPresses();
    HabitualPresses(const HabitualPresses &) = delete;
    HabitualPresses &operator=(const HabitualPresses &) = delete;

    // Whether the press being handled now is the second of a habitual double click.
    bool SecondOfHabitual() const;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM message, LPARAM details);

    TickCounter &clock;
    HHOOK hook;
    DoubleClickPairing pairing;
    // The latest press's verdict.
    bool second = false;
};

// The button code of a button-down message: 1 left, 2 right, 4 middle, 8
// and 16 the extra buttons; 0 for any other message.
std::int16_t ButtonCode(UINT message, WPARAM w);

} // namespace zappomat
