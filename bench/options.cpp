/*
 * Turns the command line into an Options record in one pass from left to right. ParseOptions
 * handles the counts and switches itself and passes an option it does not know to WhatAndWhere,
 * which fills in programs, desks and file paths. Both take an option's value through one lambda
 * that moves the loop's index on. Order matters: a later count overrides an earlier one, and a
 * label or exe belongs to the program named before it. Defaults for programs and desks go in after
 * the loop, once it is clear that none were given. A bad option ends the process with status 2,
 * the help and the desk list with 0.
 */
#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

// Status 0 means the text was asked for and goes to stdout; any other status marks an error and
// sends it to stderr, so that it does not mix with a run's tables.
[[noreturn]] void Usage(const char *self, int status)
{
    // The text is a printf format with `self` as its one argument, so a literal percent sign added
    // to it has to be doubled.
    std::fprintf(
        status ? stderr : stdout,
        "usage: %s [options]\n"
        "Runs the program with a robot subject on each display system asked for and\n"
        "prints a timing table per program, a column group per display system.\n"
        "Run it inside a D-Bus session (dbus-run-session --) so results can be read\n"
        "through the accessibility interface; a desk that names a session needs that\n"
        "compositor of scripts/wayland-session.sh (bench/rig.sh runs the bench there).\n"
        "  --desk NAME         a display system, listed below; repeat for more columns\n"
        "                      (default bare-x)\n"
        "  --simple N          simple tests (default 3)\n"
        "  --discrimination N  discrimination tests (default 3)\n"
        "  --load N            simple tests with all cores but one busy (default 1)\n"
        "  --startup-runs N    start-ups of the program and of bare Qt windows (default 10)\n"
        "  --idle-seconds S    length of each idle wakeup count (default 10)\n"
        "  --smoke             one simple test and short start-up and idle runs\n"
        "  --late-presses      the simple tests press only 485 to 515 ms after a disc\n"
        "                      came, around the window's end\n"
        "  --trace             log every disc, press and slow look to stderr\n"
        "  --display :N        X display to start (default: a free one the server picks)\n"
        "  --program PATH      program to test (default: the one built with this);\n"
        "                      repeat to test several in one run\n"
        "  --label NAME        names the last --program's table (default: program)\n"
        "  --exe PATH          the last --program's Windows build, for the wine desk\n"
        "                      (default: the one the windows preset builds, for the\n"
        "                      default program only)\n"
        "  --bare-window PATH  bare Qt window to compare with (default: built with this)\n"
        "  --bare-exe PATH     bare Win32 window to compare with (default: the windows\n"
        "                      preset's)\n"
        "  --bare-label PATH   the bare window with a text label (default: built with this)\n"
        "  --results FILE      also append the results to FILE\n"
        "  --report FILE       run nothing; print the tables of results files (repeat to\n"
        "                      merge runs: a column per display system, a table per program)\n"
        "  --list-desks        run nothing; print each display system and its session\n"
        "Display systems (--desk):\n",
        self);
    // The names come from the same table the bench runs from, so a new desk appears here without a
    // change to the text above.
    for (const DeskChoice &d : Desks())
        std::fprintf(status ? stderr : stdout, "    %-16s %s%s%s\n", d.name.c_str(),
                     d.about.c_str(), d.session.empty() ? "" : "; session ", d.session.c_str());
    std::exit(status);
}

// One line per desk, name and session parted by a tab, for scripts to split. A desk without a
// session gets "-", so the second column is never empty.
[[noreturn]] void ListDesks()
{
    for (const DeskChoice &d : Desks())
        std::printf("%s\t%s\n", d.name.c_str(), d.session.empty() ? "-" : d.session.c_str());
    std::exit(0);
}

// Overwrites the counts at the moment the option is met: `--smoke --simple 5` runs five simple
// tests, `--simple 5 --smoke` runs one.
void Smoke(Options &o)
{
    o.simpleTests = 1;
    o.discriminationTests = 0;
    o.loadTests = 0;
    o.startupRuns = 1;
    o.idleSeconds = 1;
}

// The options that name what runs where: true if `a` is one, taking its value.
template <typename Value>
bool WhatAndWhere(const char *a, Value value, Options &o, const char *self)
{
    // `value()` consumes an argument, so it may be called only in the branch that matched; calling
    // it up front would swallow the argument after an option that is not handled here.
    if (!std::strcmp(a, "--program"))
        o.programs.push_back({value(), "program", ""});
    else if (!std::strcmp(a, "--label")) {
        // There must be a program to attach the label to. The default program does not count, as
        // ParseOptions adds it only after the loop.
        if (o.programs.empty())
            Usage(self, 2);
        o.programs.back().label = value();
    } else if (!std::strcmp(a, "--exe")) {
        if (o.programs.empty())
            Usage(self, 2);
        o.programs.back().exe = value();
    } else if (!std::strcmp(a, "--desk")) {
        const DeskChoice *desk = FindDesk(value());
        if (!desk)
            Usage(self, 2);
        // The pointer is kept, not a copy, so the entry has to outlive the Options. Naming a desk
        // twice adds it twice.
        o.desks.push_back(desk);
    } else if (!std::strcmp(a, "--bare-window"))
        o.bareWindow = value();
    else if (!std::strcmp(a, "--bare-exe"))
        o.bareExe = value();
    else if (!std::strcmp(a, "--bare-label"))
        o.bareLabel = value();
    else if (!std::strcmp(a, "--display"))
        o.display = value();
    else if (!std::strcmp(a, "--results"))
        o.results = value();
    else if (!std::strcmp(a, "--report"))
        o.report.emplace_back(value());
    else
        return false;
    return true;
}

} // namespace

Options ParseOptions(int argc, char **argv)
{
    Options o;
    // These paths are macros set by the build; an option met in the loop replaces them.
    o.bareWindow = ZAPPOMAT_BARE_WINDOW;
    o.bareExe = ZAPPOMAT_BARE_EXE;
    o.bareLabel = ZAPPOMAT_BARE_LABEL;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        // Takes the next argument whatever it looks like, even one that starts with dashes, and
        // skips it for the loop: with i at 3 it returns argv[4], and the loop goes on at 5. With
        // nothing left it exits through Usage.
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                Usage(argv[0], 2);
            return argv[++i];
        };
        if (!std::strcmp(a, "--simple"))
            o.simpleTests = std::atoi(value());
        else if (!std::strcmp(a, "--discrimination"))
            o.discriminationTests = std::atoi(value());
        else if (!std::strcmp(a, "--load"))
            o.loadTests = std::atoi(value());
        else if (!std::strcmp(a, "--startup-runs"))
            o.startupRuns = std::atoi(value());
        else if (!std::strcmp(a, "--idle-seconds"))
            o.idleSeconds = std::atof(value());
        else if (!std::strcmp(a, "--smoke"))
            Smoke(o);
        else if (!std::strcmp(a, "--trace"))
            o.trace = true;
        else if (!std::strcmp(a, "--late-presses"))
            o.latePresses = true;
        else if (WhatAndWhere(a, value, o, argv[0]))
            continue;
        else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h"))
            Usage(argv[0], 0);
        else if (!std::strcmp(a, "--list-desks"))
            ListDesks();
        else
            Usage(argv[0], 2);
    }
    // Any `--program` replaces this default instead of adding to it. The default is also the one
    // program that gets an exe without `--exe`.
    if (o.programs.empty())
        o.programs.push_back({ZAPPOMAT_PROGRAM, "program", ZAPPOMAT_EXE});
    if (o.desks.empty())
        o.desks.push_back(FindDesk("bare-x"));
    // Zero is allowed and turns a part off, as Smoke does for two of the tests. The negated
    // comparison also refuses a NaN, which atof can return and which `idleSeconds < 0` would let
    // through.
    if (o.simpleTests < 0 || o.discriminationTests < 0 || o.loadTests < 0 || o.startupRuns < 0
        || !(o.idleSeconds >= 0))
        Usage(argv[0], 2);
    return o;
}

} // namespace bench
