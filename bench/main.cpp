// The timing benchmark: a robot subject runs tests against the program in
// a real window on each display system asked for, and prints one table per
// program with a group of columns per display system, and a summary with a
// row per display system. A run may also write its results to a file, and
// the tables of several runs (one per compositor session) print together.
#include "clock.h"
#include "desk.h"
#include "options.h"
#include "processes.h"
#include "resultreader.h"
#include "results.h"
#include "robot.h"
#include "startup.h"
#include "summary.h"
#include "tables.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

void Progress(const std::string &text)
{
    std::fprintf(stderr, "[bench] %s\n", text.c_str());
}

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

Rect AwaitWindow(Desk &desk, pid_t pid)
{
    for (const double deadline = Now() + 20000;;) {
        if (const auto window = desk.WindowOf(pid))
            return *window;
        if (!Running(pid))
            throw std::runtime_error("the program ended (" + EndOf(pid)
                                     + ") before it showed a window");
        if (Now() > deadline)
            throw std::runtime_error("the program showed no window in 20 s; the desk shows: "
                                     + desk.WindowsSeen());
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
    const std::vector<std::string> command = desk.Command(program);
    const Child child{
        Spawn(command.front(), {command.begin() + 1, command.end()}, environment, false)};
    const pid_t pid = child.pid;
    const Rect area = AwaitWindow(desk, pid);
    const std::unique_ptr<ResultReader> reader = desk.Reader();
    Robot robot(desk.Eyes(), *reader, area, o.trace);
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
        robot.RunTest(false, o.latePresses ? PlanLateDelays(test) : PlanDelays(test, true),
                      m.normal);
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
        // A Windows build is compared with a bare Win32 window; the label
        // variant is Qt's alone.
        const std::vector<std::string> programs =
            desk.RunsWindowsBuild() ? std::vector<std::string>{program, o.bareExe}
                                    : std::vector<std::string>{program, o.bareWindow, o.bareLabel};
        CompareStartup(desk, programs, o.startupRuns, startup);
        m.programUp = startup[0];
        m.bareUp = startup[1];
        if (startup.size() > 2)
            m.labelUp = startup[2];
        m.fonts = InstalledFonts();
    }
}

// The file of the program that `desk` runs. Where it has no Windows build
// for a desk that runs those, `m` says so and nothing is measured, which
// fails nothing.
std::string ProgramOn(const Desk &desk, const Program &p, Measured &m)
{
    if (!desk.RunsWindowsBuild())
        return p.path;
    if (p.exe.empty())
        m.failure = "not measured: no Windows build (--exe)";
    return p.exe;
}

int Run(const Options &o)
{
    Results r;
    for (const Program &p : o.programs)
        r.programs.push_back(p.label);
    r.measured.resize(o.programs.size());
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
        r.desks.push_back(choice->name);
        Progress("opening " + r.desks.back());
        for (auto &m : r.measured)
            m.emplace_back();
        Outside x;
        std::unique_ptr<Desk> desk;
        for (auto &m : r.measured)
            attempt(m.back(), [&] {
                if (!desk)
                    desk = choice->open(DeskSetting{o.display});
            });
        for (std::size_t p = 0; p < o.programs.size() && desk; ++p) {
            Measured &m = r.measured[p].back();
            if (p == 0) {
                Progress("timing press delivery outside the program");
                Measured spare; // its failure is reported, and the run goes on
                attempt(spare, [&] { x.delivery = desk->PressDelivery(); });
            }
            Progress(r.desks.back() + ": " + o.programs[p].label);
            const std::string path = ProgramOn(*desk, o.programs[p], m);
            attempt(m, [&] { Measure(*desk, path, o, m); });
            m.looks = m.normal.probeGap.Summarise();
            attempt(m, [&] { MeasureStartup(*desk, path, o, m); });
        }
        if (desk)
            x.receipt = desk->FrameReceipt();
        r.outside.push_back(std::move(x));
    }
    if (!o.results.empty())
        WriteResults(r, o.results);
    PrintTables(r);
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
        const bench::Options options = bench::ParseOptions(argc, argv);
        if (!options.report.empty()) {
            bench::PrintTables(bench::ReadResults(options.report));
            return 0;
        }
        return bench::Run(options);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "[bench] error: %s\n", e.what());
        return 2;
    }
}
