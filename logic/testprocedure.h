#pragma once

#include "controls.h"
#include "teststate.h"

#include <cstdint>

namespace zappomat {

// The reaction test: its state and its handlers for presses and timer
// ticks. Timer1 counts the delay before a disc, Timer2 the response window.
class TestProcedure {
public:
    explicit TestProcedure(const Controls &controls) : c(controls) {}

    // button: 1 left starts the simple test, 2 right the discrimination
    // test; any other code starts nothing.
    void StartTest(std::int16_t button);
    // During a test any button counts; only while idle is the code read.
    void OnWindowPress(std::int16_t button);
    void OnStimulusTimer();
    void OnResponseWindowTimer();
    void ShowResults();

    TestState State;

private:
    void ScheduleNextStimulus();
    void DrawStimulus();
    void AbortTest();
    void DrawResultChart();
    void StopTimers();
    void StoreResult(std::int16_t milliseconds);

    Controls c;
};

// Elapsed milliseconds from one tick reading to a later one, right across
// the counter's wrap, and clamped to what a result can hold.
std::int16_t ElapsedResult(std::int32_t from, std::int32_t to);

// Timer1's delay for a draw r in [0, 1): 1200 + r x 3000, to nearest, ties to even.
int StimulusDelay(float r);

} // namespace zappomat
