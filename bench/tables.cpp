/*
 * Turns finished measurements into Markdown on stdout: a detailed table for each program, then one
 * summary table that sets the first program against the last. The data is indexed as
 * measured[program][desk], and cells are matched to desktops by position alone, so the lists must
 * keep the order of the desks. Small lambdas pick one quantity out of a Measured; Each and
 * EachText apply them across the desktops of one program, while Across applies them to two
 * programs on one desktop. Targets are handed on as text, and no figure is compared with them
 * here.
 */
#include "tables.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

std::string IdleText(const std::optional<Idle> &idle)
{
    // An empty optional means no idle measurement exists, which must stay distinct from a measured
    // rate of zero, shown as "0.00 per s".
    if (!idle)
        return "not measured";
    return Fixed(idle->main, 2) + " per s (all threads " + Fixed(idle->all, 2) + ")";
}

// Divides median by median and keeps both in the text, so the reader can see the sizes behind the
// ratio: medians of 230 and 200 give "1.150 (230.0 vs 200.0)".
std::string Ratio(const Summary &program, const Summary &bare)
{
    // A Summary without samples keeps its default median of 0, so without this test a missing side
    // would yield a zero, infinite or NaN ratio that looks like a result.
    if (program.n == 0 || bare.n == 0)
        return "not measured";
    return Fixed(program.median / bare.median, 3) + " (" + Fixed(program.median, 1) + " vs "
           + Fixed(bare.median, 1) + ")";
}

// Summarises the samples that `part` picks from each desktop's Measured. The result has one entry
// per element of `all`, in the same order, which is what lets callers index it by desktop.
template <typename F> std::vector<Summary> Each(const std::vector<Measured> &all, F part)
{
    std::vector<Summary> s;
    s.reserve(all.size());
    for (const Measured &m : all)
        s.push_back(Summarise(part(m)));
    return s;
}

// The counterpart of Each for cells that are ready-made text, such as counts or messages; the
// order and number of entries are kept in the same way.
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
    // The failure row appears only if at least one desktop failed; the desktops that did not fail
    // then get an empty cell in it.
    if (std::any_of(all.begin(), all.end(), [](const Measured &m) { return !m.failure.empty(); }))
        t.Text("FAILED, with what was measured so far",
               EachText(all, [](const Measured &m) { return m.failure; }), "");
    // The doubled backslash prints as \|, which keeps Markdown from reading the bar as a column
    // border. Absolute and signed errors get separate rows because signs cancel: errors of -0.4, 0
    // and 0.4 have a signed median of 0 but an absolute median of 0.4.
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
    t.Text("presses after the window's end, on the disc still shown: false reactions of them",
           EachText(all,
                    [](const Measured &m) {
                        return std::to_string(m.normal.lateFalseReactions) + " of "
                               + std::to_string(m.normal.latePresses);
                    }),
           "0");
    t.Row("disc gone after a press (ms)",
          Each(all, [](const Measured &m) { return m.normal.clearAfterPress; }), "");
    // These samples belong to the desktop and not to a program, so the same figures come up again
    // in the table of each program.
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
                        // The limit is strict: a wakeup late by exactly 1 ms is not counted. An
                        // empty list gives "0".
                        return std::to_string(std::count_if(m.lateness.begin(), m.lateness.end(),
                                                            [](double l) { return l > 1; }));
                    }),
           "");
    // `looks` is already a Summary, not a list of samples, so it is copied as it stands instead of
    // going through Each.
    std::vector<Summary> looks;
    looks.reserve(all.size());
    for (const Measured &m : all)
        looks.push_back(m.looks);
    t.Row("bench: interval between looks at the disc; under sway between changed frames (ms)",
          looks, "<= 0.2 (bare X)", 3);
    // Desktops may have different numbers of edge checks, so the longest list sets the number of
    // rows. With 3 checks on one desktop and 5 on another, five rows are printed, and the first
    // desktop's cells in rows 4 and 5 stay empty.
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
    // The start-up and memory summaries are kept in variables because each serves twice: in a row
    // of its own and in a ratio below.
    const auto programUp = Each(all, [](const Measured &m) { return m.programUp.firstFrameMs; });
    const auto bareUp = Each(all, [](const Measured &m) { return m.bareUp.firstFrameMs; });
    const auto labelUp = Each(all, [](const Measured &m) { return m.labelUp.firstFrameMs; });
    const auto programRss = Each(all, [](const Measured &m) { return m.programUp.peakKiB; });
    const auto bareRss = Each(all, [](const Measured &m) { return m.bareUp.peakKiB; });
    const auto labelRss = Each(all, [](const Measured &m) { return m.labelUp.peakKiB; });
    std::vector<std::string> upRatio, rssRatio, upLabelRatio, rssLabelRatio;
    // Index i means the same desktop in all six lists, since Each returns one summary per element
    // of `all`.
    for (std::size_t i = 0; i < all.size(); ++i) {
        upRatio.push_back(Ratio(programUp[i], bareUp[i]));
        rssRatio.push_back(Ratio(programRss[i], bareRss[i]));
        upLabelRatio.push_back(Ratio(programUp[i], labelUp[i]));
        rssLabelRatio.push_back(Ratio(programRss[i], labelRss[i]));
    }
    // Qt reads every installed font at a program's first text: the bare
    // window draws none, the label window one line.
    t.Text("start-up: fonts installed (fontconfig)",
           EachText(all, [](const Measured &m) { return std::to_string(m.fonts); }), "");
    t.Row("start-up, program: exec to first frame (ms)", programUp, "");
    t.Row("start-up, bare window: Qt, or Win32 under Wine (ms)", bareUp, "");
    t.Row("start-up, bare Qt window with a text label (ms)", labelUp, "");
    t.Text("start-up ratio, medians", upRatio, "<= 1.15");
    t.Text("start-up ratio to the window with a label, medians", upLabelRatio, "");
    t.Row("peak RSS, program (KiB)", programRss, "", 0);
    t.Row("peak RSS, bare window: Qt, or Win32 under Wine (KiB)", bareRss, "", 0);
    t.Row("peak RSS, bare Qt window with a text label (KiB)", labelRss, "", 0);
    t.Text("peak RSS ratio, medians", rssRatio, "<= 1.15");
    t.Text("peak RSS ratio to the window with a label, medians", rssLabelRatio, "");
    t.Text("idle wakeups, start screen",
           EachText(all, [](const Measured &m) { return IdleText(m.idleStart); }), "<= 1 per s");
    t.Text("idle wakeups, results screen",
           EachText(all, [](const Measured &m) { return IdleText(m.idleResults); }), "<= 1 per s");
    // The rows have only been collected so far; this call writes them out beneath the heading
    // printed at the start.
    t.Print();
}

// Packs a distribution into one summary cell, "median / p95 / max", or "-" if there are no
// samples, so that a gap is not mistaken for zeros.
std::string Figures(const Summary &s)
{
    if (s.n == 0)
        return "-";
    return Fixed(s.median, 2) + " / " + Fixed(s.p95, 2) + " / " + Fixed(s.max, 2);
}

// "first → last", or one figure where the programs agree or there is one.
template <typename F> std::string Across(const Results &r, std::size_t desk, F figure)
{
    // Only the first and last programs are read; any between them appear in their own tables but
    // not in the summary. front() and back() need a non-empty `measured`, which PrintSummary
    // checks before it gets here.
    const std::string first = figure(r.measured.front()[desk]);
    const std::string last = figure(r.measured.back()[desk]);
    // The formatted texts are compared, not the numbers behind them, so values of 1.001 and 1.004
    // both read "1.00" and are printed once, without an arrow.
    return r.measured.size() == 1 || first == last ? last : first + " → " + last;
}

void PrintSummary(const Results &r)
{
    if (r.measured.empty())
        return;
    // The joined string is a temporary, but it lives until the whole printf call is over, so its
    // c_str() stays valid for the call.
    std::printf("\n### Summary: %s\n\n",
                r.measured.size() == 1 ? r.programs.front().c_str()
                                       : (r.programs.front() + " → " + r.programs.back()).c_str());
    // The nine headings, the nine separator groups and the nine %s of the row format below must
    // change together, or the cells slip under the wrong headings.
    std::printf("| desktop | recording error, \\|recorded − true\\|, median / p95 / max (ms) | "
                "signed median (ms) | trials | response window, median (min–max) (ms) | "
                "false reactions on a shown disc, of presses after the window | "
                "foreperiod after a press, median / p95 / max (ms) | start-up ratio | "
                "peak RSS ratio |\n|---|---|---|---|---|---|---|---|---|\n");
    for (std::size_t d = 0; d < r.desks.size(); ++d) {
        const auto error = [](const Measured &m) {
            return Figures(Summarise(Absolute(m.normal.recordingError)));
        };
        const auto signedMedian = [](const Measured &m) {
            const Summary s = Summarise(m.normal.recordingError);
            // A negative median brings its own minus sign; the plus is added by hand so that the
            // direction shows either way: 0.12 becomes "+0.12", and zero "+0.00".
            return s.n ? (s.median >= 0 ? "+" : "") + Fixed(s.median, 2) : "-";
        };
        const auto trials = [](const Measured &m) {
            // The size of the same list that `error` and `signedMedian` summarise, hence the
            // number of samples behind both.
            return std::to_string(m.normal.recordingError.size());
        };
        const auto window = [](const Measured &m) {
            const Summary s = Summarise(m.normal.responseWindow);
            return s.n ? Fixed(s.median, 2) + " (" + Fixed(s.min, 2) + "–" + Fixed(s.max, 2) + ")"
                       : "-";
        };
        const auto late = [](const Measured &m) {
            // These are plain counters, so a desktop without late presses reads "0 of 0" and not
            // "-".
            return std::to_string(m.normal.lateFalseReactions) + " of "
                   + std::to_string(m.normal.latePresses);
        };
        const auto foreperiod = [](const Measured &m) {
            return Figures(Summarise(m.normal.foreperiodAfterPress));
        };
        // Rounds to two decimals where Ratio keeps three: 1.154 reads "1.15" here but "1.154" in
        // the program's own table, which is the one to hold against the 1.15 limit.
        const auto ratio = [](const std::vector<double> &program, const std::vector<double> &bare) {
            const Summary a = Summarise(program), b = Summarise(bare);
            return a.n && b.n ? Fixed(a.median / b.median, 2) : "-";
        };
        const auto startup = [&](const Measured &m) {
            return ratio(m.programUp.firstFrameMs, m.bareUp.firstFrameMs);
        };
        const auto rss = [&](const Measured &m) {
            return ratio(m.programUp.peakKiB, m.bareUp.peakKiB);
        };
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", r.desks[d].c_str(),
                    Across(r, d, error).c_str(), Across(r, d, signedMedian).c_str(),
                    Across(r, d, trials).c_str(), Across(r, d, window).c_str(),
                    Across(r, d, late).c_str(), Across(r, d, foreperiod).c_str(),
                    Across(r, d, startup).c_str(), Across(r, d, rss).c_str());
    }
    // Output to a file or pipe is normally buffered, so this pushes the report out now instead of
    // leaving it until the process exits.
    std::fflush(stdout);
}

} // namespace

// `measured` needs an entry for each program, since it is indexed by the program's position
// without a check. The summary comes last, after all the detailed tables.
void PrintTables(const Results &results)
{
    for (std::size_t p = 0; p < results.programs.size(); ++p)
        PrintTable(results.programs[p], results.desks, results.measured[p], results.outside);
    PrintSummary(results);
}

} // namespace bench
