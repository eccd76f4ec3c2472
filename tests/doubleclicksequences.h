#pragma once

// Sequences of presses and which of them are the second press of a
// habitual double click: for the rule itself and for the window's
// presses as Qt delivers them, at any desktop double-click interval.
#include <cstdint>
#include <vector>

namespace zappomat::testing {

// The desktop's double-click distance the places below assume: Qt's
// default, in pixels along each axis.
inline constexpr int DoubleClickReach = 5;

struct TimedPress {
    std::int16_t button; // 1 left, 2 right
    int gap;             // ms after the press before; the first's is ignored
    int dx, dy;          // pixels from the first press's place
    bool second;         // the second press of a habitual double click
};

struct PressSequence {
    const char *name;
    std::vector<TimedPress> presses;
};

inline const std::vector<PressSequence> &PressSequences()
{
    static const std::vector<PressSequence> sequences{
        {"one press", {{1, 0, 0, 0, false}}},
        {"a double click, 100 ms", {{1, 0, 0, 0, false}, {1, 100, 0, 0, true}}},
        {"a double click, 400 ms", {{1, 0, 0, 0, false}, {1, 400, 0, 0, true}}},
        {"two presses, 401 ms", {{1, 0, 0, 0, false}, {1, 401, 0, 0, false}}},
        {"two presses, 1300 ms", {{1, 0, 0, 0, false}, {1, 1300, 0, 0, false}}},
        {"two presses at one moment", {{1, 0, 0, 0, false}, {1, 0, 0, 0, true}}},
        {"a double click, 5 px apart each way", {{1, 0, 0, 0, false}, {1, 100, 5, -5, true}}},
        {"two presses 6 px apart across", {{1, 0, 0, 0, false}, {1, 100, 6, 0, false}}},
        {"two presses 6 px apart down", {{1, 0, 0, 0, false}, {1, 100, 0, 6, false}}},
        {"a triple click: the third is a press",
         {{1, 0, 0, 0, false}, {1, 100, 0, 0, true}, {1, 100, 0, 0, false}}},
        {"two double clicks in a row",
         {{1, 0, 0, 0, false}, {1, 100, 0, 0, true}, {1, 100, 0, 0, false}, {1, 100, 0, 0, true}}},
        // A double click whose first press comes soon after the answer
        // before it: at a long desktop interval Qt pairs that first press
        // with the answer, and the second arrives as a plain press.
        {"an answer, then a double click 1422 ms later, 100 ms",
         {{1, 0, 0, 0, false}, {1, 1422, 0, 0, false}, {1, 100, 0, 0, true}}},
        {"an answer, then a double click 1572 ms later, 300 ms",
         {{1, 0, 0, 0, false}, {1, 1572, 0, 0, false}, {1, 300, 0, 0, true}}},
        {"the start text 438 ms after the answer, a double click",
         {{1, 0, 0, 0, false}, {1, 438, 0, 0, false}, {1, 100, 0, 0, true}}},
        {"other buttons", {{1, 0, 0, 0, false}, {2, 100, 0, 0, false}, {1, 100, 0, 0, false}}},
        {"a right double click", {{2, 0, 0, 0, false}, {2, 150, 0, 0, true}}},
    };
    return sequences;
}

} // namespace zappomat::testing
