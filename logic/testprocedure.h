#pragma once

#include "controls.h"
#include "teststate.h"

#include <cstdint>
#include <optional>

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
    // `made` is the moment the press was made, where the input system tells
    // it on the tick counter's clock; else the press's reading stands for it.
    void OnWindowPress(std::int16_t button, std::optional<std::uint32_t> made = std::nullopt);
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
    void ClearDisc();

    // The reading once the current disc's clear was surely on the screen; none
    // while it shows, nor after a wrong-colour press cleared it.
    std::optional<std::uint32_t> discGone;

    Controls c;
};

// Elapsed milliseconds from one tick reading to a later one, right across
// the counter's wrap, and clamped to what a result can hold.
std::int16_t ElapsedResult(std::int32_t from, std::int32_t to);

// Whether a press made at `made` fell while the disc shown from `onset`
// was still on the screen, up to `gone`, the moment its clear was shown,
// both ends included: tick readings cannot tell within a millisecond, and
// a press that may have landed on the disc is not held against the person.
bool MadeWhileDiscShown(std::uint32_t made, std::uint32_t onset, std::uint32_t gone);

// Timer1's delay for a draw r in [0, 1): 1200 + r x 3000, to nearest, ties to even.
int StimulusDelay(float r);

} // namespace zappomat
