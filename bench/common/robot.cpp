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
bool IsDisc(std::uint32_t p)
{
    return p == Red || p == Yellow;
}
bool IsBackground(std::uint32_t p)
{
    return p == Black;
}
bool IsShown(std::uint32_t p)
{
    return p != Black;
}
bool IsNoDisc(std::uint32_t p)
{
    return !IsDisc(p);
}

std::string Hex(std::uint32_t p)
{
    char b[16];
    std::snprintf(b, sizeof b, "#%06X", p);
    return b;
}

} // namespace

std::vector<double> PlanDelays(int test, bool edges)
{
    const std::vector<double> late{495, 500, 505, 510, 515};
    const int spread = zappomat::TrialCount - (edges ? static_cast<int>(late.size()) : 0);
    std::vector<double> planned;
    planned.reserve(zappomat::TrialCount);
    for (int i = 0; i < spread; ++i)
        planned.push_back(150 + 300.0 * i / (spread - 1));
    std::mt19937 random(static_cast<unsigned>(1000 + test));
    std::shuffle(planned.begin(), planned.end(), random);
    // A fraction of a millisecond, so that presses fall at all phases of
    // the program's ticks; the edges' stays small, so that each keeps its side.
    std::uniform_real_distribution<double> fraction(0, 1);
    for (double &p : planned)
        p += fraction(random);
    if (edges) {
        for (std::size_t i = 0; i < late.size(); ++i)
            planned.insert(planned.begin() + 3 + static_cast<std::ptrdiff_t>(4 * i),
                           late[i] + fraction(random) / 4);
    }
    return planned;
}

std::vector<double> PlanLateDelays(int test)
{
    std::vector<double> planned;
    planned.reserve(zappomat::TrialCount);
    for (int i = 0; i < zappomat::TrialCount; ++i)
        planned.push_back(485 + 30.0 * i / (zappomat::TrialCount - 1));
    std::mt19937 random(static_cast<unsigned>(2000 + test));
    std::shuffle(planned.begin(), planned.end(), random);
    return planned;
}

Robot::Robot(Screen &screen, ResultReader &reader, const Rect &window, bool trace)
    : screen(screen), reader(reader), trace(trace)
{
    screen.Aim(window);
}

bool Robot::WaitFor(bool (*wanted)(std::uint32_t), double deadline, Look &seen, Samples &out,
                    double *spread)
{
    Look last = screen.Current();
    if (wanted(last.pixel)) {
        seen = last;
        if (spread)
            *spread = 1e9; // already there: when it came is unknown
        return true;
    }
    for (;;) {
        const std::optional<Look> next = last.time > deadline ? std::nullopt
                                                              : screen.Next(deadline);
        if (!next) {
            seen = last;
            return false;
        }
        const Look &now = *next;
        out.probeGap.Add(now.time - last.time);
        if (trace && !now.presented && now.time - last.time > 1)
            std::fprintf(stderr, "[trace] %.3f look took %.3f ms\n", now.time,
                         now.time - last.time);
        if (wanted(now.pixel)) {
            seen = now.presented ? now : Look{(last.time + now.time) / 2, now.pixel, false};
            if (spread)
                *spread = now.presented ? 0 : now.time - last.time;
            return true;
        }
        last = now;
    }
}

Look Robot::AwaitDisc(const Closing &closed, int period, Samples &out, double &spread)
{
    Look on{};
    if (!WaitFor(IsShown, closed.time + period + 2000, on, out, &spread)) {
        // Without a window manager Qt puts a message box above the centre,
        // not over it; the accessibility bus shows it all the same. It is
        // asked only now, as asking it between looks would slow them.
        if (closed.byPress && reader.ShowsButton(QStringLiteral("OK")))
            return on;
        throw std::runtime_error("no disc within 2 s of its time; the centre shows "
                                 + Hex(on.pixel));
    }
    if (!IsDisc(on.pixel))
        return on; // a message
    const double foreperiod = on.time - closed.time - period;
    const double uncertainty = (closed.spread + spread) / 2;
    if (trace)
        std::fprintf(stderr, "[trace] %.3f disc %s, foreperiod error %.3f ±%.3f\n", on.time,
                     Hex(on.pixel).c_str(), foreperiod, uncertainty);
    if (uncertainty > screen.Tolerance())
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
    if (WaitFor(IsBackground, pressAt - 0.3, off, out, &gone)) {
        // The response window closed first: a miss.
        out.responseWindow.push_back(off.time - on.time);
        trials.push_back({500, true, delay, 0});
        return {off.time, gone, false};
    }
    screen.Wait(pressAt);
    double press = 0;
    const double pressed = screen.Click(LeftButton, &press);
    out.pressSpread.push_back(press);
    if (trace)
        std::fprintf(stderr, "[trace] %.3f press taken after %.3f\n", pressed, pressed - on.time);
    trials.push_back({pressed - on.time, false, delay, (appearance + press) / 2});
    if (!WaitFor(IsNoDisc, pressed + 1000, off, out))
        throw std::runtime_error("the disc stayed after a press; the centre shows "
                                 + Hex(off.pixel));
    // A message may come over the disc in the frame that clears it; the
    // next look for a disc finds it and hands it to AnswerMessage.
    const bool cleared = IsBackground(off.pixel);
    trials.back().cleared = cleared;
    // Where frames come with the moment they were shown, and come late (as
    // mutter's screencast does), the clear may have been on the screen
    // before the press although the robot had not seen it yet.
    trials.back().goneBefore = off.presented && off.time <= pressed;
    if (delay >= zappomat::ResponseWindow && !trials.back().goneBefore) {
        // The window had closed: the disc goes with the program's clear,
        // press or not.
        trials.back().afterWindow = true;
        out.latePresses += 1;
        if (cleared)
            out.responseWindow.push_back(off.time - on.time);
    } else if (cleared && !trials.back().goneBefore) {
        out.clearAfterPress.push_back(off.time - pressed);
    }
    if (trace)
        std::fprintf(stderr, "[trace] %.3f disc gone\n", off.time);
    return {pressed, press, true};
}

Robot::Closing Robot::AnswerMessage(std::vector<Trial> &trials, Samples &out)
{
    if (trials.empty() || trials.back().missed)
        throw std::runtime_error("the program shows a message no press called for");
    if (!reader.PressButton(QStringLiteral("OK"), 5000))
        throw std::runtime_error("the program's message has no OK button on the accessibility bus");
    Trial &t = trials.back();
    if (t.goneBefore) {
        // A press with no disc, rightly premature: no trial of its own.
        t.missed = true;
        t.trueMs = zappomat::MissValue;
        out.checks.push_back("press planned at " + Fixed(t.planned, 2)
                             + " ms: the disc was gone before it, though the robot saw that "
                               "only later; a premature-press message");
        Look off{};
        if (!WaitFor(IsBackground, Now() + 5000, off, out))
            throw std::runtime_error("the program's message stayed");
        return {std::max(off.time, Now()), 1e9, false};
    }
    t.late = true;
    t.missed = true;
    t.sentMs = t.trueMs;
    t.trueMs = zappomat::MissValue;
    // The disc was on the screen as it was pressed: after the window's end
    // by the bench's count, or by the program's own.
    out.lateFalseReactions += 1;
    if (!t.afterWindow) {
        out.latePresses += 1;
        if (t.cleared)
            out.clearAfterPress.pop_back(); // that was the program's own end of the window
    }
    if (trace)
        std::fprintf(stderr, "[trace] %.3f the press at %.3f came after the program's window\n",
                     Now(), t.sentMs);
    Look off{};
    if (!WaitFor(IsBackground, Now() + 5000, off, out))
        throw std::runtime_error("the program's message stayed");
    // The program's next period starts as the message closes, which the bench
    // does not see; a message away from the centre (as mutter places it) left
    // the centre black all along, so the last look there may be long past.
    return {std::max(off.time, Now()), 1e9, false};
}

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
    Closing closed{0, 0, true};
    // A press within the double-click interval (400 ms in Qt) of the last
    // one is the second of a double click, which the program ignores: the
    // start press of the next test waits that out.
    WaitUntil(lastPress + DoubleClickPause);
    // The results screen may show anything at the centre, also red: the
    // test starts once the start press has cleared it.
    screen.Refresh();
    closed.time = screen.Click(discrimination ? RightButton : LeftButton, &closed.spread);
    Look cleared{};
    if (!WaitFor(IsBackground, closed.time + 2000, cleared, out))
        throw std::runtime_error("the start press left the centre at " + Hex(cleared.pixel));
    int period = zappomat::StimulusDelay(random.NextRandom());

    while (static_cast<int>(trials.size()) < zappomat::TrialCount) {
        double appearance = 0;
        const Look on = AwaitDisc(closed, period, out, appearance);
        if (!IsDisc(on.pixel)) {
            closed = AnswerMessage(trials, out);
            // After the message the program draws the next period afresh.
            period = zappomat::StimulusDelay(random.NextRandom());
            continue;
        }
        const bool yellow = discrimination && random.NextRandom() < zappomat::ColourThreshold;
        if (discrimination && (on.pixel == Yellow) != yellow)
            throw std::runtime_error("the disc's colour is not the predicted one; is the "
                                     "program's random sequence the one the bench mirrors?");
        if (!discrimination || yellow)
            closed = Answer(on, appearance, planned.at(trials.size()), trials, out);
        else
            closed = LetPass(on, out);
        period = zappomat::StimulusDelay(random.NextRandom());
    }
    lastPress = Now();
    Compare(trials, out);
}

// The line for a trial that tells no recording error: a press that came
// too late for the program or the disc, or a miss; false for any other.
bool Robot::TellEdge(const Trial &t, int r, std::vector<std::string> &checks)
{
    if (t.goneBefore)
        return true; // told as the message came
    if (t.late) {
        checks.push_back("press planned at " + Fixed(t.planned, 2) + " ms: sent at "
                         + Fixed(t.sentMs, 2)
                         + " after the first frame with the disc, but it reached the "
                           "program after its 500 ms had run out: recorded "
                         + std::to_string(r) + " and a premature-press message");
        return true;
    }
    if (t.afterWindow) {
        checks.push_back("press planned at " + Fixed(t.planned, 2) + " ms: sent at "
                         + Fixed(t.trueMs, 2)
                         + " with the disc on the screen, after the window; recorded "
                         + std::to_string(r) + ", no message");
        return true;
    }
    if (!t.missed)
        return false;
    if (t.planned > 500)
        checks.push_back("press planned at " + Fixed(t.planned, 2)
                         + " ms: none sent, the disc went; recorded " + std::to_string(r)
                         + (r == zappomat::MissValue ? " (a miss)" : " (NOT a miss)"));
    return true;
}

// The result text lists the results sorted, so which value belongs to
// which trial is unknown. Trials sorted by their true time (a miss counts
// 500) take the sorted values in order. Where errors vary less than the
// 12.5 ms between planned delays, as on a bare X server, this is the one
// right pairing; where they vary by a whole frame, as under a compositor,
// neighbours may swap, and the pairing in order is the one that makes the
// errors least unequal, so the spread it shows is a lower bound.
void Robot::Compare(const std::vector<Trial> &trials, Samples &out)
{
    const auto text = reader.WaitForResultText(previousText, 5000);
    if (!text)
        throw std::runtime_error("no result text appeared on the accessibility bus");
    previousText = *text;
    const std::vector<int> recorded = ParseResults(*text);
    if (recorded.size() != trials.size())
        throw std::runtime_error("the result text has " + std::to_string(recorded.size())
                                 + " values, expected " + std::to_string(trials.size()));
    std::vector<Trial> own = trials;
    std::stable_sort(own.begin(), own.end(),
                     [](const Trial &a, const Trial &b) { return a.trueMs < b.trueMs; });
    std::vector<int> values = recorded;
    std::sort(values.begin(), values.end());
    for (std::size_t i = 0; i < own.size(); ++i) {
        const Trial &t = own[i];
        const int r = values[i];
        if (TellEdge(t, r, out.checks))
            continue;
        const double error = r - t.trueMs;
        if (trace)
            std::fprintf(stderr, "[trace] planned %.1f true %.3f ±%.3f recorded %d error %+.3f\n",
                         t.planned, t.trueMs, t.uncertainty, r, error);
        if (t.planned > 460)
            out.checks.push_back("press planned at " + Fixed(t.planned, 2) + " ms: sent at "
                                 + Fixed(t.trueMs, 2) + ", recorded " + std::to_string(r)
                                 + (std::fabs(error) < 1 ? "" : " (off by 1 ms or more)"));
        // A trial whose true time the bench knows less well than this
        // either way (it was held up looking or pressing) says nothing.
        if (t.uncertainty > screen.Tolerance()) {
            out.uncertainTrials += 1;
            continue;
        }
        out.recordingError.push_back(error);
    }
}

} // namespace bench
