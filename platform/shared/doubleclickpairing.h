#pragma once

#include <cstdint>
#include <optional>

namespace zappomat {

// The program's own line for a double click, the same at any desktop
// double-click interval (which people with slower hands set to a second
// or more): a press is the second press of a habitual double click when
// it follows the press before it, with the same button and at the same
// place, within HabitualInterval. That press may have gone anywhere, a
// message box's OK included. A second press does not pair again with the
// next, so a third quick press is a press of its own.
inline constexpr std::uint32_t HabitualInterval = 400; // ms

// A press's place on the screen, in the desktop's pixels.
struct ScreenPoint {
    int x;
    int y;
};

class DoubleClickPairing {
public:
    // Fed every physical press in order: its button code, its own time on
    // the tick counter and its place; `reach` is how far the second press
    // of a double click may lie from the first along each axis, as the
    // desktop sets it. Whether the press is such a second press.
    bool Press(std::int16_t button, std::uint32_t time, ScreenPoint place, ScreenPoint reach);

private:
    struct Previous {
        std::int16_t button;
        std::uint32_t time;
        ScreenPoint place;
        bool second;
    };
    std::optional<Previous> previous;
};

} // namespace zappomat
