#include "doubleclickpairing.h"

namespace zappomat {

bool DoubleClickPairing::Press(std::int16_t button, std::uint32_t time)
{
    // Unsigned: right across the counter's wrap, and a time that went back
    // gives a long interval, never a habitual one.
    const bool second = previous && !previous->second && previous->button == button
                        && time - previous->time <= HabitualInterval;
    previous = Previous{button, time, second};
    return second;
}

} // namespace zappomat
