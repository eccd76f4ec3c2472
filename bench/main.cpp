// The timing benchmark: a robot subject runs tests against the program in
// a real window under Xvfb and prints one table of what it measured.
#include "clock.h"
#include "options.h"
#include "processes.h"
#include "resultreader.h"
#include "robot.h"
#include "startup.h"
#include "summary.h"
#include "xscreen.h"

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
    return Fixed(program.median / bare.median, 3) + " (" + Fixed(program.median, 1) + " vs "
           + Fixed(bare.median, 1) + ")";
}

int Run(const Options &o)
{
    const std::map<std::string, std::string> environment{{"DISPLAY", o.display},
                                                         {"QT_QPA_PLATFORM", "xcb"}};
    auto accessible = environment;
    accessible["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";

    Progress("starting Xvfb on " + o.display);
    Xvfb server(o.display);
    XScreen screen(o.display);

    Progress("timing press delivery to a plain X client");
    const std::vector<double> delivery = screen.PressDelivery(200);

    Samples normal, loaded;
    std::vector<double> lateness;
    std::optional<Idle> idleStart, idleResults;
    {
        Progress("starting " + o.program);
        const pid_t pid = Spawn(o.program, {}, accessible, false);
        unsigned long window = 0;
        for (const double deadline = Now() + 20000; !(window = screen.WindowOf(pid));) {
            if (Now() > deadline || !Running(pid))
                throw std::runtime_error("the program showed no window");
            Nap(10000);
        }
        const Rect area = screen.Geometry(window);
        ResultReader reader;
        Robot robot(screen, reader, area, o.trace);
        WaitUntil(Now() + 2000);
        if (o.idleSeconds > 0) {
            Progress("counting wakeups on the start screen");
            std::thread sleeper([&] { lateness = SleepLateness(o.idleSeconds); });
            idleStart = CountIdle(pid, o.idleSeconds);
            sleeper.join();
        }
        int test = 0;
        for (int i = 0; i < o.simpleTests; ++i, ++test) {
            Progress("simple test " + std::to_string(i + 1) + " of "
                     + std::to_string(o.simpleTests));
            robot.RunTest(false, PlanDelays(test, true), normal);
        }
        for (int i = 0; i < o.discriminationTests; ++i, ++test) {
            Progress("discrimination test " + std::to_string(i + 1) + " of "
                     + std::to_string(o.discriminationTests));
            robot.RunTest(true, PlanDelays(test, false), normal);
        }
        if (test > 0 && o.idleSeconds > 0) {
            WaitUntil(Now() + 1000);
            Progress("counting wakeups on the results screen");
            idleResults = CountIdle(pid, o.idleSeconds);
        }
        if (o.loadTests > 0) {
            const int hogs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
            Progress("starting " + std::to_string(hogs) + " CPU hogs");
            CpuHogs load(hogs);
            WaitUntil(Now() + 1000);
            for (int i = 0; i < o.loadTests; ++i, ++test) {
                Progress("simple test under load " + std::to_string(i + 1) + " of "
                         + std::to_string(o.loadTests));
                robot.RunTest(false, PlanDelays(test, false), loaded);
            }
        }
        Stop(pid);
    }

    std::vector<StartupRuns> startup;
    if (o.startupRuns > 0) {
        Progress("start-up: " + std::to_string(o.startupRuns) + " runs each, alternating");
        CompareStartup(screen, {o.program, o.bareWindow}, environment, o.startupRuns, startup);
    }

    Table t;
    t.Row("recording error, \\|recorded − true\\| (ms)", Summarise(Absolute(normal.recordingError)),
          "median <= 0.5, max < 1");
    t.Row("recording error, signed (ms)", Summarise(normal.recordingError), "");
    t.Text("left out, as the bench's own look or press was held up (> ±0.5 ms): "
           "recording errors, foreperiods",
           std::to_string(normal.uncertainTrials) + ", "
               + std::to_string(normal.uncertainForeperiods) + " (under load "
               + std::to_string(loaded.uncertainTrials) + ", "
               + std::to_string(loaded.uncertainForeperiods) + ")",
           "");
    t.Row("recording error under load, \\|recorded − true\\| (ms)",
          Summarise(Absolute(loaded.recordingError)), "max <= 3");
    t.Row("recording error under load, signed (ms)", Summarise(loaded.recordingError), "");
    t.Row("foreperiod after a press: next disc − press − period (ms)",
          Summarise(normal.foreperiodAfterPress), "0 to 2");
    t.Row("foreperiod after a miss: next disc − disc gone − period (ms)",
          Summarise(normal.foreperiodAfterMiss), "0 to 2");
    t.Row("foreperiod under load, after a press (ms)", Summarise(loaded.foreperiodAfterPress), "");
    t.Row("response window: unanswered disc on screen (ms)", Summarise(normal.responseWindow),
          "500 to 502");
    t.Row("disc gone after a press (ms)", Summarise(normal.clearAfterPress), "");
    t.Row("outside the program: XTest press to a plain Xlib client (ms)", Summarise(delivery), "");
    t.Row("outside the program: a plain thread's lateness waking from 50 µs sleeps (ms)",
          Summarise(lateness), "", 3);
    t.Text("outside the program: such wakeups late by more than 1 ms",
           std::to_string(
               std::count_if(lateness.begin(), lateness.end(), [](double l) { return l > 1; })),
           "");
    t.Row("bench: interval between looks at the disc (ms)", normal.probeGap.Summarise(), "<= 0.2",
          3);
    for (const auto &check : normal.checks)
        t.Text(check, "", "");
    if (!startup.empty()) {
        const Summary programUp = Summarise(startup[0].firstFrameMs);
        const Summary bareUp = Summarise(startup[1].firstFrameMs);
        t.Row("start-up, program: exec to first frame (ms)", programUp, "");
        t.Row("start-up, bare Qt window (ms)", bareUp, "");
        t.Text("start-up ratio, medians", Ratio(programUp, bareUp), "<= 1.15");
        const Summary programRss = Summarise(startup[0].peakKiB);
        const Summary bareRss = Summarise(startup[1].peakKiB);
        t.Row("peak RSS, program (KiB)", programRss, "", 0);
        t.Row("peak RSS, bare Qt window (KiB)", bareRss, "", 0);
        t.Text("peak RSS ratio, medians", Ratio(programRss, bareRss), "<= 1.15");
    }
    t.Text("idle wakeups, start screen", IdleText(idleStart), "<= 1 per s");
    t.Text("idle wakeups, results screen", IdleText(idleResults), "<= 1 per s");
    t.Print();
    return 0;
}

} // namespace

} // namespace bench

int main(int argc, char *argv[])
{
    // For the accessibility bus connection only; the bench runs no event loop.
    QCoreApplication app(argc, argv);
    // Wake from short sleeps on time: the bench looks at the screen every 0.1 to 0.2 ms.
    prctl(PR_SET_TIMERSLACK, 1UL);
    bench::UseXFromThreads();
    try {
        return bench::Run(bench::ParseOptions(argc, argv));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "[bench] error: %s\n", e.what());
        return 2;
    }
}
