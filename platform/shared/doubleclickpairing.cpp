#include "doubleclickpairing.h"

#include <cstdlib>

namespace zappomat {

bool DoubleClickPairing::Press(std::int16_t button, std::uint32_t time, ScreenPoint place,
                               ScreenPoint reach)
{
    // Unsigned: right across the counter's wrap, and a time that went back
    // gives a long interval, never a habitual one.
    const bool second = previous && !previous->second && previous->button == button
                        && time - previous->time <= HabitualInterval
                        && std::abs(place.x - previous->place.x) <= reach.x
                        && std::abs(place.y - previous->place.y) <= reach.y;
    previous = Previous{button, time, place, second};
    return second;
}

} // namespace zappomat
