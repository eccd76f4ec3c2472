/*
 * Plays the test subject: watches the pixel at the window's centre, clicks at planned delays and
 * checks the reaction times the program records against its own. RunTest starts a test with a
 * click; for each disc AwaitDisc times the appearance, then Answer or LetPass times the end, from
 * which the next foreperiod is measured. Periods and colours are predicted by drawing from
 * `random` in step with the program, so the number and order of draws must not change. Compare
 * finally pairs the recorded values with the trials. Unexpected screen content throws, while
 * poorly timed trials are merely counted.
 */
#include "robot.h"

#include "clock.h"
#include "summary.h"

#include "testprocedure.h"
#include "teststate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace bench {

namespace {

constexpr std::uint32_t Black = 0x000000, Red = 0xFF0000, Yellow = 0xFFFF00;
constexpr int LeftButton = 1, RightButton = 3;
constexpr long NapMicroseconds = 50;
// A trial whose true time the bench knows less well than this either way
// (it was held up looking or pressing) says nothing about the program.
constexpr double MaxUncertainty = 0.5;

// Exact matches only: a pixel of some other colour is neither disc nor background, and the wait
// goes on until its deadline.
bool IsDisc(std::uint32_t p)
{
    return p == Red || p == Yellow;
}
bool IsBackground(std::uint32_t p)
{
    return p == Black;
}

std::string Hex(std::uint32_t p)
{
    char b[16];
    std::snprintf(b, sizeof b, "#%06X", p);
    return b;
}

// The value nearest to `ms` that is not used yet, which it marks used.
int TakeNearest(const std::vector<int> &values, std::vector<bool> &used, double ms)
{
    // values.size() stands for "none yet", so the first unused value is always taken. On a tie the
    // earlier one stays.
    std::size_t best = values.size();
    for (std::size_t j = 0; j < values.size(); ++j)
        if (!used[j]
            && (best == values.size() || std::fabs(values[j] - ms) < std::fabs(values[best] - ms)))
            best = j;
    if (best == values.size())
        throw std::logic_error("more trials than recorded values");
    used[best] = true;
    return values[best];
}

} // namespace

std::vector<double> PlanDelays(int test, bool edges)
{
    // Both variants span 150 to 450 ms and come to 25 delays. Without edges the step is 300 / 24 =
    // 12.5 ms; with them 23 delays lie 300 / 22, about 13.6 ms, apart and leave room for the two
    // added below.
    const int spread = edges ? 23 : 25;
    std::vector<double> planned;
    planned.reserve(zappomat::TrialCount);
    for (int i = 0; i < spread; ++i)
        planned.push_back(150 + 300.0 * i / (spread - 1));
    // A fixed seed per test number makes each test's order repeatable.
    std::mt19937 shuffle(static_cast<unsigned>(1000 + test));
    std::shuffle(planned.begin(), planned.end(), shuffle);
    if (edges) {
        // Inserted after the shuffle so that they keep fixed places: 480 at index 6, then 520 at
        // index 13 of the list already one longer. They lie on either side of the 500 ms at which
        // Answer books a miss.
        planned.insert(planned.begin() + 6, 480);
        planned.insert(planned.begin() + 13, 520);
    }
    return planned;
}

Robot::Robot(XScreen &screen, ResultReader &reader, const Rect &window, bool trace)
    : screen(screen), reader(reader), centreX(window.x + window.width / 2),
      centreY(window.y + window.height / 2), trace(trace)
{
    // The same point is watched and clicked, so the pointer has to be there before the first test.
    screen.MovePointer(centreX, centreY);
}

Robot::Look Robot::Probe()
{
    // The pixel was read at some moment between the two clock readings, so their middle is off by
    // at most half the call: a read from 10.0 to 10.2 counts as 10.1.
    const double before = Now();
    const std::uint32_t pixel = screen.Pixel(centreX, centreY);
    return {(before + Now()) / 2, pixel};
}

// Looks again and again until `wanted` accepts the pixel. The change happened between the last
// look without it and the first with it, so its time is the middle and `spread` the gap: looks at
// 100.0 and 100.2 give 100.1 and 0.2, that is ±0.1. On false, `seen` holds the last look, which
// callers use for their messages.
bool Robot::WaitFor(bool (*wanted)(std::uint32_t), double deadline, Look &seen, Samples &out,
                    double *spread)
{
    Look last = Probe();
    // The huge spread drives the uncertainty computed from it far beyond MaxUncertainty, which
    // keeps the unknown time out of the foreperiod and recording errors.
    if (wanted(last.pixel)) {
        seen = last;
        if (spread)
            *spread = 1e9; // already there: when it came is unknown
        return true;
    }
    for (;;) {
        // Tested on the time of a look already made, so giving up takes at least one look past the
        // deadline.
        if (last.time > deadline) {
            seen = last;
            return false;
        }
        Nap(NapMicroseconds);
        const Look now = Probe();
        out.probeGap.Add(now.time - last.time);
        if (trace && now.time - last.time > 1)
            std::fprintf(stderr, "[trace] %.3f look took %.3f ms\n", now.time,
                         now.time - last.time);
        if (wanted(now.pixel)) {
            seen = {(last.time + now.time) / 2, now.pixel};
            if (spread)
                *spread = now.time - last.time;
            return true;
        }
        last = now;
    }
}

Robot::Look Robot::AwaitDisc(const Closing &closed, int period, Samples &out, double &spread)
{
    Look on{};
    if (!WaitFor(IsDisc, closed.time + period + 2000, on, out, &spread))
        throw std::runtime_error("no disc within 2 s of its time; the centre shows "
                                 + Hex(on.pixel));
    // Positive when the disc came late: closed at 1000, period 800 and disc at 1810.2 give 10.2.
    const double foreperiod = on.time - closed.time - period;
    // Each end is a middle that may be off by half its spread, and both errors can add up: spreads
    // of 0.2 and 0.4 give ±0.3.
    const double uncertainty = (closed.spread + spread) / 2;
    if (trace)
        std::fprintf(stderr, "[trace] %.3f disc %s, foreperiod error %.3f ±%.3f\n", on.time,
                     Hex(on.pixel).c_str(), foreperiod, uncertainty);
    if (uncertainty > MaxUncertainty)
        out.uncertainForeperiods += 1;
    else
        (closed.byPress ? out.foreperiodAfterPress : out.foreperiodAfterMiss).push_back(foreperiod);
    return on;
}

Robot::Closing Robot::Answer(const Look &on, double appearance, double delay,
                             std::vector<Trial> &trials, Samples &out)
{
    const double pressAt = on.time + delay;
    Look off{};
    double gone = 0;
    // Looking stops 0.3 ms before the press is due, so that a look in progress does not delay it;
    // WaitUntil covers the rest.
    if (WaitFor(IsBackground, pressAt - 0.3, off, out, &gone)) {
        // The response window closed first: a miss.
        out.responseWindow.push_back(off.time - on.time);
        // No press was sent, so there is no true time. The 500 is what Compare matches by, giving
        // this trial the recorded value nearest to it.
        trials.push_back({500, true, delay, 0});
        return {off.time, gone, false};
    }
    WaitUntil(pressAt);
    double press = 0;
    const double pressed = screen.Click(LeftButton, &press);
    if (trace)
        std::fprintf(stderr, "[trace] %.3f press taken after %.3f\n", pressed, pressed - on.time);
    // The trial's time runs to the press as measured, not as planned, so a click that went out
    // late is not held against the program.
    trials.push_back({pressed - on.time, false, delay, (appearance + press) / 2});
    // The disc must be seen to go before returning, or the next AwaitDisc would take this one for
    // the next disc.
    if (!WaitFor(IsBackground, pressed + 1000, off, out))
        throw std::runtime_error("the disc stayed after a press; the centre shows "
                                 + Hex(off.pixel));
    out.clearAfterPress.push_back(off.time - pressed);
    if (trace)
        std::fprintf(stderr, "[trace] %.3f disc gone\n", off.time);
    // After a press the next foreperiod is measured from the press itself; after a miss or a disc
    // let pass, from the disc's disappearance.
    return {pressed, press, true};
}

// For a disc that calls for no press. It adds no trial, so a discrimination test shows more discs
// than it has trials.
Robot::Closing Robot::LetPass(const Look &on, Samples &out)
{
    Look off{};
    double gone = 0;
    if (!WaitFor(IsBackground, on.time + 1000, off, out, &gone))
        throw std::runtime_error("a red disc stayed over 1 s");
    out.responseWindow.push_back(off.time - on.time);
    if (trace)
        std::fprintf(stderr, "[trace] %.3f disc gone after %.3f\n", off.time, off.time - on.time);
    return {off.time, gone, false};
}

void Robot::RunTest(bool discrimination, const std::vector<double> &planned, Samples &out)
{
    std::vector<Trial> trials;
    // The click that starts the test counts as a press that closed a trial, so the first
    // foreperiod is measured from it.
    Closing closed{0, 0, true};
    closed.time = screen.Click(discrimination ? RightButton : LeftButton, &closed.spread);
    int period = zappomat::StimulusDelay(random.NextRandom());

    while (static_cast<int>(trials.size()) < zappomat::TrialCount) {
        double appearance = 0;
        const Look on = AwaitDisc(closed, period, out, appearance);
        // Draws run period, colour, period, colour. In a simple test the && skips the colour draw,
        // leaving periods alone. One draw too many or too few would spoil every later prediction.
        const bool yellow = discrimination && random.NextRandom() < zappomat::ColourThreshold;
        // Catches a sequence that has fallen out of step at once, before a wrong prediction
        // decides whether to press.
        if (discrimination && (on.pixel == Yellow) != yellow)
            throw std::runtime_error("the disc's colour is not the predicted one; is the "
                                     "program's random sequence the one the bench mirrors?");
        if (!discrimination || yellow)
            closed = Answer(on, appearance, planned.at(trials.size()), trials, out);
        else
            closed = LetPass(on, out);
        // Drawn after the last disc too. `random` outlives this call, so the next test carries on
        // from where this one leaves it.
        period = zappomat::StimulusDelay(random.NextRandom());
    }
    Compare(trials, out);
}

// The result text lists the results sorted, so which value belongs to
// which trial is unknown. Planned delays lie at least 12 ms apart, far more
// than any error: each trial whose time the bench knows well takes the
// nearest value left. A trial the bench timed badly is matched last, so
// that its wrong time cannot push a neighbour onto the wrong value.
void Robot::Compare(const std::vector<Trial> &trials, Samples &out)
{
    // `previousText` keeps the last test's result from being taken for this one's.
    const auto text = reader.WaitForResultText(previousText, 5000);
    if (!text)
        throw std::runtime_error("no result text appeared on the accessibility bus");
    previousText = *text;
    const std::vector<int> recorded = ParseResults(*text);
    // Equal counts also guarantee that TakeNearest finds an unused value for each trial below.
    if (recorded.size() != trials.size())
        throw std::runtime_error("the result text has " + std::to_string(recorded.size())
                                 + " values, expected " + std::to_string(trials.size()));
    std::vector<Trial> own = trials;
    std::stable_sort(own.begin(), own.end(), [](const Trial &a, const Trial &b) {
        // Two groups, no finer order: trials with a well-known time come first, misses and poorly
        // timed ones after, and the stable sort keeps test order within each.
        const bool aSure = !a.missed && a.uncertainty <= MaxUncertainty;
        const bool bSure = !b.missed && b.uncertainty <= MaxUncertainty;
        return aSure && !bSure;
    });
    std::vector<bool> used(recorded.size());
    for (const Trial &t : own) {
        // Taken before the miss check, so that a missed trial uses up its value as well.
        const int r = TakeNearest(recorded, used, t.trueMs);
        if (t.missed) {
            if (t.planned > 500)
                out.checks.push_back("press planned at " + std::to_string(std::lround(t.planned))
                                     + " ms: none sent, the disc went; recorded "
                                     + std::to_string(r)
                                     + (r == zappomat::MissValue ? " (a miss)" : " (NOT a miss)"));
            continue;
        }
        // Positive when the program recorded too long a time: 301 recorded for a true 300.4 gives
        // +0.6.
        const double error = r - t.trueMs;
        if (trace)
            std::fprintf(stderr, "[trace] planned %.1f true %.3f ±%.3f recorded %d error %+.3f\n",
                         t.planned, t.trueMs, t.uncertainty, r, error);
        // The evenly spread delays end at exactly 450, so this reports only the added edge
        // presses. They still count in the errors below.
        if (t.planned > 450)
            out.checks.push_back("press planned at " + std::to_string(std::lround(t.planned))
                                 + " ms: sent at " + Fixed(t.trueMs, 2) + ", recorded "
                                 + std::to_string(r)
                                 + (std::fabs(error) < 1 ? "" : " (off by 1 ms or more)"));
        // Only counted, as an error this uncertain could be the bench's own.
        if (t.uncertainty > MaxUncertainty) {
            out.uncertainTrials += 1;
            continue;
        }
        out.recordingError.push_back(error);
    }
}

} // namespace bench
