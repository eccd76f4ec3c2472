// The timing benchmark: a robot subject runs tests against the program in
// a real window on each display system asked for, and prints one table per
// program with a group of columns per display system.
#include "clock.h"
#include "desk.h"
#include "options.h"
#include "processes.h"
#include "resultreader.h"
#include "robot.h"
#include "startup.h"
#include "summary.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace bench {

namespace {

void Progress(const std::string &text)
{
    std::fprintf(stderr, "[bench] %s\n", text.c_str());
}

struct Idle {
    double all = 0, main = 0; // context switches per second
};

long MainThreadSwitches(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    long total = 0;
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
            in >> value;
            total += value;
        }
    }
    return total;
}

// How late a plain thread wakes from short sleeps on this machine: the
// scheduling hiccups that hold up the program as much as anything else.
std::vector<double> SleepLateness(double seconds)
{
    std::vector<double> late;
    const double end = Now() + seconds * 1000;
    for (double last = Now(); last < end;) {
        Nap(50);
        const double now = Now();
        late.push_back(now - last - 0.05);
        last = now;
    }
    return late;
}

// The bench keeps still meanwhile: no look, no press, no query.
Idle CountIdle(pid_t pid, double seconds)
{
    const double start = Now();
    const long all = ContextSwitches(pid), mainThread = MainThreadSwitches(pid);
    WaitUntil(start + seconds * 1000);
    const double elapsed = (Now() - start) / 1000;
    return {static_cast<double>(ContextSwitches(pid) - all) / elapsed,
            static_cast<double>(MainThreadSwitches(pid) - mainThread) / elapsed};
}

std::string IdleText(const std::optional<Idle> &idle)
{
    if (!idle)
        return "not measured";
    return Fixed(idle->main, 2) + " per s (all threads " + Fixed(idle->all, 2) + ")";
}

std::string Ratio(const Summary &program, const Summary &bare)
{
    if (program.n == 0 || bare.n == 0)
        return "not measured";
    return Fixed(program.median / bare.median, 3) + " (" + Fixed(program.median, 1) + " vs "
           + Fixed(bare.median, 1) + ")";
}

// Everything measured of one program on one display system.
struct Measured {
    std::string failure; // why the run stopped early; what it had measured stays
    Samples normal, loaded;
    std::vector<double> lateness;
    std::optional<Idle> idleStart, idleResults;
    StartupRuns programUp, bareUp;
};

Rect AwaitWindow(Desk &desk, pid_t pid)
{
    for (const double deadline = Now() + 20000;;) {
        if (const auto window = desk.WindowOf(pid))
            return *window;
        if (Now() > deadline || !Running(pid))
            throw std::runtime_error("the program showed no window");
        Nap(10000);
    }
}

// The program under test; it ends with the measurement, also a failed one.
struct Child {
    pid_t pid;
    ~Child() { Stop(pid); }
};

void Measure(Desk &desk, const std::string &program, const Options &o, Measured &m)
{
    auto environment = desk.ProgramEnvironment();
    environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    Progress("starting " + program);
    const Child child{Spawn(program, {}, environment, false)};
    const pid_t pid = child.pid;
    const Rect area = AwaitWindow(desk, pid);
    ResultReader reader;
    Robot robot(desk.Eyes(), reader, area, o.trace);
    WaitUntil(Now() + 2000);
    if (o.idleSeconds > 0) {
        Progress("counting wakeups on the start screen");
        std::thread sleeper([&] { m.lateness = SleepLateness(o.idleSeconds); });
        m.idleStart = CountIdle(pid, o.idleSeconds);
        sleeper.join();
    }
    int test = 0;
    for (int i = 0; i < o.simpleTests; ++i, ++test) {
        Progress("simple test " + std::to_string(i + 1) + " of " + std::to_string(o.simpleTests));
        robot.RunTest(false, PlanDelays(test, true), m.normal);
    }
    for (int i = 0; i < o.discriminationTests; ++i, ++test) {
        Progress("discrimination test " + std::to_string(i + 1) + " of "
                 + std::to_string(o.discriminationTests));
        robot.RunTest(true, PlanDelays(test, false), m.normal);
    }
    if (test > 0 && o.idleSeconds > 0) {
        WaitUntil(Now() + 1000);
        Progress("counting wakeups on the results screen");
        m.idleResults = CountIdle(pid, o.idleSeconds);
    }
    if (o.loadTests > 0) {
        const int hogs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
        Progress("starting " + std::to_string(hogs) + " CPU hogs");
        CpuHogs load(hogs);
        WaitUntil(Now() + 1000);
        for (int i = 0; i < o.loadTests; ++i, ++test) {
            Progress("simple test under load " + std::to_string(i + 1) + " of "
                     + std::to_string(o.loadTests));
            robot.RunTest(false, PlanDelays(test, false), m.loaded);
        }
    }
}

void MeasureStartup(Desk &desk, const std::string &program, const Options &o, Measured &m)
{
    if (o.startupRuns > 0) {
        Progress("start-up: " + std::to_string(o.startupRuns) + " runs each, alternating");
        std::vector<StartupRuns> startup;
        CompareStartup(desk, {program, o.bareWindow}, o.startupRuns, startup);
        m.programUp = startup[0];
        m.bareUp = startup[1];
    }
}

// What lies outside the program, measured once per display system.
struct Outside {
    std::vector<double> delivery, receipt;
};

template <typename F> std::vector<Summary> Each(const std::vector<Measured> &all, F part)
{
    std::vector<Summary> s;
    s.reserve(all.size());
    for (const Measured &m : all)
        s.push_back(Summarise(part(m)));
    return s;
}

template <typename F> std::vector<std::string> EachText(const std::vector<Measured> &all, F part)
{
    std::vector<std::string> s;
    s.reserve(all.size());
    for (const Measured &m : all)
        s.push_back(part(m));
    return s;
}

void PrintTable(const std::string &label, const std::vector<std::string> &desks,
                const std::vector<Measured> &all, const std::vector<Outside> &outside)
{
    std::printf("\n### %s\n\n", label.c_str());
    Table t(desks);
    if (std::any_of(all.begin(), all.end(), [](const Measured &m) { return !m.failure.empty(); }))
        t.Text("FAILED, with what was measured so far",
               EachText(all, [](const Measured &m) { return m.failure; }), "");
    t.Row("recording error, \\|recorded − true\\| (ms)",
          Each(all, [](const Measured &m) { return Absolute(m.normal.recordingError); }),
          "median <= 0.5, max < 1");
    t.Row("recording error, signed (ms)",
          Each(all, [](const Measured &m) { return m.normal.recordingError; }), "");
    t.Text("left out, as the bench's own look or press was held up (> ±0.5 ms): "
           "recording errors, foreperiods",
           EachText(all,
                    [](const Measured &m) {
                        return std::to_string(m.normal.uncertainTrials) + ", "
                               + std::to_string(m.normal.uncertainForeperiods) + " (under load "
                               + std::to_string(m.loaded.uncertainTrials) + ", "
                               + std::to_string(m.loaded.uncertainForeperiods) + ")";
                    }),
           "");
    t.Row("recording error under load, \\|recorded − true\\| (ms)",
          Each(all, [](const Measured &m) { return Absolute(m.loaded.recordingError); }),
          "max <= 3");
    t.Row("recording error under load, signed (ms)",
          Each(all, [](const Measured &m) { return m.loaded.recordingError; }), "");
    t.Row("foreperiod after a press: next disc − press − period (ms)",
          Each(all, [](const Measured &m) { return m.normal.foreperiodAfterPress; }), "0 to 2");
    t.Row("foreperiod after a miss: next disc − disc gone − period (ms)",
          Each(all, [](const Measured &m) { return m.normal.foreperiodAfterMiss; }), "0 to 2");
    t.Row("foreperiod under load, after a press (ms)",
          Each(all, [](const Measured &m) { return m.loaded.foreperiodAfterPress; }), "");
    t.Row("response window: unanswered disc on screen (ms)",
          Each(all, [](const Measured &m) { return m.normal.responseWindow; }), "500 to 502");
    t.Row("disc gone after a press (ms)",
          Each(all, [](const Measured &m) { return m.normal.clearAfterPress; }), "");
    std::vector<Summary> delivery, receipt;
    for (const Outside &x : outside) {
        delivery.push_back(Summarise(x.delivery));
        receipt.push_back(Summarise(x.receipt));
    }
    t.Row("outside the program: a press to a plain client (bare X: XTest to Xlib; sway: "
          "virtual pointer to a Wayland window) (ms)",
          delivery, "");
    t.Row("outside the program: a frame's presentation to the robot having it (ms)", receipt, "",
          3);
    t.Row("bench: how well a press's moment is known, send to the server's reply (ms)",
          Each(all, [](const Measured &m) { return m.normal.pressSpread; }), "", 3);
    t.Row("outside the program: a plain thread's lateness waking from 50 µs sleeps (ms)",
          Each(all, [](const Measured &m) { return m.lateness; }), "", 3);
    t.Text("outside the program: such wakeups late by more than 1 ms",
           EachText(all,
                    [](const Measured &m) {
                        return std::to_string(std::count_if(m.lateness.begin(), m.lateness.end(),
                                                            [](double l) { return l > 1; }));
                    }),
           "");
    std::vector<Summary> looks;
    looks.reserve(all.size());
    for (const Measured &m : all)
        looks.push_back(m.normal.probeGap.Summarise());
    t.Row("bench: interval between looks at the disc; under sway between changed frames (ms)",
          looks, "<= 0.2 (bare X)", 3);
    std::size_t checks = 0;
    for (const Measured &m : all)
        checks = std::max(checks, m.normal.checks.size());
    for (std::size_t i = 0; i < checks; ++i)
        t.Text("edge check " + std::to_string(i + 1),
               EachText(all,
                        [i](const Measured &m) {
                            return i < m.normal.checks.size() ? m.normal.checks[i] : std::string();
                        }),
               "");
    const auto programUp = Each(all, [](const Measured &m) { return m.programUp.firstFrameMs; });
    const auto bareUp = Each(all, [](const Measured &m) { return m.bareUp.firstFrameMs; });
    const auto programRss = Each(all, [](const Measured &m) { return m.programUp.peakKiB; });
    const auto bareRss = Each(all, [](const Measured &m) { return m.bareUp.peakKiB; });
    std::vector<std::string> upRatio, rssRatio;
    for (std::size_t i = 0; i < all.size(); ++i) {
        upRatio.push_back(Ratio(programUp[i], bareUp[i]));
        rssRatio.push_back(Ratio(programRss[i], bareRss[i]));
    }
    t.Row("start-up, program: exec to first frame (ms)", programUp, "");
    t.Row("start-up, bare Qt window (ms)", bareUp, "");
    t.Text("start-up ratio, medians", upRatio, "<= 1.15");
    t.Row("peak RSS, program (KiB)", programRss, "", 0);
    t.Row("peak RSS, bare Qt window (KiB)", bareRss, "", 0);
    t.Text("peak RSS ratio, medians", rssRatio, "<= 1.15");
    t.Text("idle wakeups, start screen",
           EachText(all, [](const Measured &m) { return IdleText(m.idleStart); }), "<= 1 per s");
    t.Text("idle wakeups, results screen",
           EachText(all, [](const Measured &m) { return IdleText(m.idleResults); }), "<= 1 per s");
    t.Print();
}

int Run(const Options &o)
{
    std::vector<std::string> names;
    std::vector<Outside> outside;
    // measured[program][desk]
    std::vector<std::vector<Measured>> measured(o.programs.size());
    bool failed = false;
    // A display system or program that fails leaves the others to run.
    auto attempt = [&](Measured &m, auto step) {
        if (!m.failure.empty())
            return;
        try {
            step();
        } catch (const std::exception &e) {
            m.failure = e.what();
            failed = true;
            Progress("error: " + m.failure);
        }
    };
    for (const DeskChoice *choice : o.desks) {
        names.push_back(choice->name);
        Progress("opening " + names.back());
        for (auto &m : measured)
            m.emplace_back();
        Outside x;
        std::unique_ptr<Desk> desk;
        for (auto &m : measured)
            attempt(m.back(), [&] {
                if (!desk)
                    desk = choice->open(DeskSetting{o.display});
            });
        for (std::size_t p = 0; p < o.programs.size() && desk; ++p) {
            Measured &m = measured[p].back();
            if (p == 0) {
                Progress("timing press delivery outside the program");
                Measured spare; // its failure is reported, and the run goes on
                attempt(spare, [&] { x.delivery = desk->PressDelivery(); });
            }
            Progress(names.back() + ": " + o.programs[p].label);
            attempt(m, [&] { Measure(*desk, o.programs[p].path, o, m); });
            attempt(m, [&] { MeasureStartup(*desk, o.programs[p].path, o, m); });
        }
        if (desk)
            x.receipt = desk->FrameReceipt();
        outside.push_back(std::move(x));
    }
    for (std::size_t p = 0; p < o.programs.size(); ++p)
        PrintTable(o.programs[p].label, names, measured[p], outside);
    return failed ? 1 : 0;
}

} // namespace

} // namespace bench

int main(int argc, char *argv[])
{
    // For the accessibility bus connection only; the bench runs no event loop.
    QCoreApplication app(argc, argv);
    // Wake from short sleeps on time: the bench looks at the screen every 0.1 to 0.2 ms.
    prctl(PR_SET_TIMERSLACK, 1UL);
    try {
        return bench::Run(bench::ParseOptions(argc, argv));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "[bench] error: %s\n", e.what());
        return 2;
    }
}
