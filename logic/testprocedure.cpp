#include "testprocedure.h"

#include "texts.h"

#include <cmath>
#include <limits>

namespace zappomat {

// From 0xFFFFFFF6 to 5 is 15 ms across the wrap; 40000 ms is stored as 32767.
std::int16_t ElapsedResult(std::int32_t from, std::int32_t to)
{
    // Unsigned difference: right when the counter passes 2^31 or wraps.
    const std::uint32_t elapsed = static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from);
    constexpr std::uint32_t limit = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(elapsed < limit ? elapsed : limit);
}

bool MadeWhileDiscShown(std::uint32_t made, std::uint32_t onset, std::uint32_t gone)
{
    // Unsigned differences: right across the counter's wrap.
    return made - onset <= gone - onset;
}

int StimulusDelay(float r)
{
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    return static_cast<int>(std::nearbyint(MinimumDelay + static_cast<double>(r) * DelaySpan));
}

void TestProcedure::ScheduleNextStimulus()
{
    c.Timer1.SetPeriod(StimulusDelay(c.Random.NextRandom()));
}

void TestProcedure::StopTimers()
{
    c.Timer1.SetPeriod(0);
    c.Timer2.SetPeriod(0);
}

void TestProcedure::StoreResult(std::int16_t milliseconds)
{
    // The index must be 0 to 24 here: both callers run ShowResults once it reaches 25, which sets
    // it back to -1.
    State.Results[State.TrialIndex] = milliseconds;
    State.TrialIndex += 1;
}

// The clock read right after a disc's clear marks when the disc left the
// screen, as the reading after DrawDisc marks when it came; where the
// display cannot tell, the disc may show until the latest the clear can
// take to reach the screen.
void TestProcedure::ClearDisc()
{
    c.Form1.ClearSurface();
    discGone = c.Ticks.timeGetTime() + c.Form1.ShownWithin();
}

void TestProcedure::StartTest(std::int16_t button)
{
    if (button == 1)
        State.DiscriminationMode = false;
    else if (button == 2)
        State.DiscriminationMode = true;
    else
        return;
    c.Form1.ClearSurface();
    discGone.reset();
    State.TrialIndex = 0;
    State.FalseReactions = 0;
    c.Label1.SetVisible(false);
    c.Label2.SetVisible(false);
    c.Label1.SetCaption(StartText);
    ScheduleNextStimulus();
    c.Form1.SetFillColour(Red);
}

void TestProcedure::OnStimulusTimer()
{
    if (State.TrialIndex <= -1) {
        StopTimers();
        return;
    }
    if (State.DiscriminationMode)
        c.Form1.SetFillColour(c.Random.NextRandom() < ColourThreshold ? Yellow : Red);
    DrawStimulus();
    State.StimulusTime = static_cast<std::int32_t>(c.Ticks.timeGetTime());
    discGone.reset(); // the last disc's; this one's comes with its clear
    State.AwaitingResponse = true;
    c.Timer2.SetPeriod(ResponseWindow);
}

void TestProcedure::DrawStimulus()
{
    c.Form1.SetRasterMode(RasterMode::CopyPen);
    const double width = c.Form1.SurfaceWidth();
    const double height = c.Form1.SurfaceHeight();
    const double windowWidth = c.Form1.WindowWidth();
    const double windowHeight = c.Form1.WindowHeight();
    // With a square window and a surface 4050 units high, the radius is 4000 / 2 / 2 = 1000.
    const double radius = (height - RadiusInset) * windowWidth / (windowHeight + windowWidth) / 2;
    c.Form1.DrawDisc(width / 2, height / 2, radius);
}

void TestProcedure::OnResponseWindowTimer()
{
    if (State.TrialIndex <= -1) {
        StopTimers();
        return;
    }
    if (!State.AwaitingResponse) {
        // A press has closed the trial already; the next disc stays scheduled.
        c.Timer2.SetPeriod(0);
        return;
    }
    c.Timer2.SetPeriod(0);
    ScheduleNextStimulus();
    if (!State.DiscriminationMode || c.Form1.FillColour() == Yellow)
        StoreResult(MissValue);
    ClearDisc();
    State.AwaitingResponse = false;
    if (State.TrialIndex == TrialCount)
        ShowResults();
}

void TestProcedure::OnWindowPress(std::int16_t button, std::optional<std::uint32_t> made)
{
    // Read first: the reaction time ends when the press reaches us.
    const auto pressTime = static_cast<std::int32_t>(c.Ticks.timeGetTime());

    if (State.TrialIndex < 0) {
        StartTest(button);
        return;
    }
    const std::uint32_t madeAt = made.value_or(static_cast<std::uint32_t>(pressTime));
    const auto onset = static_cast<std::uint32_t>(State.StimulusTime);
    // A press made after the response window's end that reaches us before
    // its tick is too late for this disc: the window closes as the tick would.
    if (State.AwaitingResponse && static_cast<std::int32_t>(madeAt - onset) >= ResponseWindow)
        OnResponseWindowTimer();
    // Made while the disc was still on the screen, its clear on the way:
    // no false reaction, and nothing else either, as the trial is closed.
    if (!State.AwaitingResponse && discGone && MadeWhileDiscShown(madeAt, onset, *discGone))
        return;
    if (State.AwaitingResponse) {
        if (State.DiscriminationMode && c.Form1.FillColour() == Red) {
            c.Form1.ClearSurface();
            c.Timer1.SetActive(false);
            c.Timer1.SetPeriod(0);
            State.FalseReactions += 1;
            if (State.FalseReactions == FalseReactionLimit) {
                AbortTest();
                State.AwaitingResponse = false;
                c.Timer1.SetActive(true);
                return;
            }
            c.Messages.ShowModalMessage(WrongColourMessage(State.FalseReactions));
            ScheduleNextStimulus();
            c.Timer1.SetActive(true);
            State.AwaitingResponse = false;
        } else {
            StoreResult(ElapsedResult(State.StimulusTime, pressTime));
            State.AwaitingResponse = false;
            ScheduleNextStimulus();
            ClearDisc();
        }
    } else {
        c.Timer1.SetActive(false);
        c.Timer1.SetPeriod(0);
        State.FalseReactions += 1;
        if (State.FalseReactions == FalseReactionLimit) {
            AbortTest();
            c.Timer1.SetActive(true);
            return;
        }
        c.Messages.ShowModalMessage(PrematureMessage(State.FalseReactions));
        ScheduleNextStimulus();
        c.Timer1.SetActive(true);
    }
    if (State.TrialIndex == TrialCount)
        ShowResults();
}

void TestProcedure::AbortTest()
{
    c.Messages.ShowModalMessage(AbortMessage);
    c.Label1.SetVisible(true);
    State.TrialIndex = -1;
    // Stopping after the message also undoes a period that a Timer2 tick set while it was open.
    StopTimers();
}

} // namespace zappomat
