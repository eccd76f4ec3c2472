#pragma once

#include <cstdint>
#include <optional>

namespace zappomat {

// The program's own line for a double click, the same at any desktop
// double-click interval (which people with slower hands set to a second
// or more): a press is the second press of a habitual double click when
// it follows the press before it, with the same button, within
// HabitualInterval. That press may have gone anywhere, a message box's OK
// included. A second press does not pair again with the next, so a third
// quick press is a press of its own.
inline constexpr std::uint32_t HabitualInterval = 400; // ms

class DoubleClickPairing {
public:
    // Fed every physical press in order, with its button code and its own
    // time on the tick counter; whether it is such a second press.
    bool Press(std::int16_t button, std::uint32_t time);

private:
    struct Previous {
        std::int16_t button;
        std::uint32_t time;
        bool second;
    };
    std::optional<Previous> previous;
};

} // namespace zappomat
