#pragma once

// Sequences of presses and which of them are the second press of a
// habitual double click: for the rule itself and for the window's
// presses as Qt delivers them, at any desktop double-click interval.
#include <cstdint>
#include <vector>

namespace zappomat::testing {

struct TimedPress {
    std::int16_t button; // 1 left, 2 right
    int gap;             // ms after the press before; the first's is ignored
    bool second;         // the second press of a habitual double click
};

struct PressSequence {
    const char *name;
    std::vector<TimedPress> presses;
};

inline const std::vector<PressSequence> &PressSequences()
{
    static const std::vector<PressSequence> sequences{
        {"one press", {{1, 0, false}}},
        {"a double click, 100 ms", {{1, 0, false}, {1, 100, true}}},
        {"a double click, 400 ms", {{1, 0, false}, {1, 400, true}}},
        {"two presses, 401 ms", {{1, 0, false}, {1, 401, false}}},
        {"two presses, 1300 ms", {{1, 0, false}, {1, 1300, false}}},
        {"two presses at one moment", {{1, 0, false}, {1, 0, true}}},
        {"a triple click: the third is a press", {{1, 0, false}, {1, 100, true}, {1, 100, false}}},
        {"two double clicks in a row",
         {{1, 0, false}, {1, 100, true}, {1, 100, false}, {1, 100, true}}},
        // A double click whose first press comes soon after the answer
        // before it: at a long desktop interval Qt pairs that first press
        // with the answer, and the second arrives as a plain press.
        {"an answer, then a double click 1422 ms later, 100 ms",
         {{1, 0, false}, {1, 1422, false}, {1, 100, true}}},
        {"an answer, then a double click 1572 ms later, 300 ms",
         {{1, 0, false}, {1, 1572, false}, {1, 300, true}}},
        {"the start text 438 ms after the answer, a double click",
         {{1, 0, false}, {1, 438, false}, {1, 100, true}}},
        {"other buttons", {{1, 0, false}, {2, 100, false}, {1, 100, false}}},
        {"a right double click", {{2, 0, false}, {2, 150, true}}},
    };
    return sequences;
}

} // namespace zappomat::testing
