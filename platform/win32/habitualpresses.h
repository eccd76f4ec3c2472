#pragma once

#include "tickcounter.h"

#include "win32.h"

#include <cstdint>
#include <optional>

namespace zappomat {

// Every press the program's windows get arrives as a press (no double-click
// messages). The second press of a habitual double click is one that
// follows the press before it with the same button within
// HabitualInterval, wherever that press went (a message box's OK
// included). The presses are seen as the thread takes them from its queue,
// through a mouse hook, and timed with the tick counter there.
class HabitualPresses {
public:
    static constexpr std::uint32_t HabitualInterval = 400; // ms

    explicit HabitualPresses(TickCounter &clock);
    ~HabitualPresses();
    HabitualPresses(const HabitualPresses &) = delete;
    HabitualPresses &operator=(const HabitualPresses &) = delete;

    // Whether the press being handled now is the second of a habitual double click.
    bool SecondOfHabitual() const;

private:
    struct Seen {
        std::int16_t button;
        std::uint32_t time;
    };
    static LRESULT CALLBACK Hook(int code, WPARAM message, LPARAM details);

    TickCounter &clock;
    HHOOK hook;
    std::optional<Seen> previous;
    std::optional<Seen> latest;
};

// The button code of a button-down message: 1 left, 2 right, 4 middle, 8
// and 16 the extra buttons; 0 for any other message.
std::int16_t ButtonCode(UINT message, WPARAM w);

} // namespace zappomat
