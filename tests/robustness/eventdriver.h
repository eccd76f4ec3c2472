#pragma once

#include "bytesource.h"
#include "driverplatform.h"
#include "fakeplatform.h"
#include "testprocedure.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zappomat::robustness {

// Drives the test procedure with events decoded from bytes, as a person and
// the platform could produce them: presses with any button code, timer ticks
// late and in any order the platform allows, also inside a message's own
// event loop, messages dismissed after any delay, resizes from 0 x 0 to
// 32767 x 32767 pixels and minimising. After every event it checks the
// record, the timers, the labels and the surface against what the rules of
// the test allow, keeping its own account of which results are due.
class EventDriver {
public:
    explicit EventDriver(ByteSource &source);

    // One event at the top level; false once the bytes are used up.
    bool Step();

    struct Counts {
        long events = 0;  // all delivered or dropped, nested ones included
        long nested = 0;  // while a message was open
        long presses = 0; // delivered presses
        long dropped = 0; // presses while a message was open
        long ticks = 0;
        long resizes = 0;
        long starts = 0;
        long finished = 0; // tests that showed results
        long aborted = 0;
        long results = 0;
        long falseReactions = 0;
        long wrapped = 0; // responses timed across the tick counter's wrap
    };
    const Counts &Totals() const { return counts; }

    // Told the failed check with the event trail; the default prints to
    // stderr and aborts, which is what the fuzzer needs.
    std::function<void(const std::string &report)> OnFailure;

private:
    // AfterWindow: made once the response window had run out, before its
    // tick; OnShownDisc: made while the last disc was on the screen, its
    // trial closed already.
    enum class PressKind {
        Start,
        Ignored,
        Response,
        WrongColour,
        Premature,
        AfterWindow,
        OnShownDisc
    };

    PressKind Classify(std::int16_t button, std::uint32_t now) const;

    // Events.
    void RespondToNextDisc();
    void DeliverPress(std::int16_t button);
    void DropPress(std::int16_t button);
    void Fire(DriverTimer &timer);
    void AdvanceInOrder(std::int64_t ms);
    void Stall(std::int64_t ms);
    void FireOutOfOrder(bool second);
    void FireNextDue();
    void Resize(int width, int height);
    void ToggleMinimised();
    void WhileMessageOpen();

    // Decoding.
    std::int16_t DecodeButton();
    std::int64_t DecodeDelay();
    std::int64_t DecodeResponseTime();
    int DecodeSize();

    // Checks.
    void CheckInvariants();
    void CheckResultsShown();
    void CheckAborted();
    void CheckDisc();
    void CheckClosedAfterWindow(std::uint32_t now);
    std::string ExpectedResultText(const std::vector<std::int16_t> &sorted) const;
    void Expect(bool condition, const char *what);
    void Note(const char *format, ...) __attribute__((format(printf, 2, 3)));

    ByteSource &bytes;
    DriverClock clock;
    DriverTimer timer2{clock};
    DriverTimer timer1{clock};
    testing::FakeSurface surface;
    testing::FakeLabel label1;
    testing::FakeLabel label2;
    testing::FakeMessageBox messages;
    DriverRandom random{bytes};
    testing::FakeNumberFormat numbers;
    TestProcedure test{
        Controls{surface, label1, label2, timer1, timer2, messages, clock, random, numbers}};

    // The driver's own account of the test.
    struct Expected {
        bool running = false;
        bool discrimination = false;
        std::vector<std::int16_t> stored;
        int falseReactions = 0;
        bool discOpen = false; // a disc whose trial no press or tick has closed
        Rgb discColour = Red;
        std::uint32_t discAt = 0;
        bool resultsShown = false;
        std::string label2Caption;
        std::string message; // the text the open message must show
        bool abortOpen = false;
        // When the last disc left the screen, once one has in this test.
        std::optional<std::uint32_t> discGone;
    } expected;

    int pixelWidth = 792;
    int pixelHeight = 573;
    bool minimised = false;
    int restoreWidth = 0;
    int restoreHeight = 0;
    int messageDepth = 0;

    Counts counts;
    std::array<std::string, 64> trail;
    long trailNext = 0;
};

} // namespace zappomat::robustness
