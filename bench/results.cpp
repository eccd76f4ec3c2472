/*
 * Stores results as lines of tab-separated text and merges such files back into one Results.
 * Fields is the single list of what a Measured holds: WriteResults walks it with a Writer to print
 * each field, ReadResults walks it with a Reader to find the field a line names. Lines carry
 * program and desk names instead of indices, so files from different runs can be joined: IndexOf
 * gives each name its place and Grow makes room for it before anything is stored there.
 */
#include "results.h"

#include "lineescape.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace bench {

namespace {

// Every field of a Measured, by name, for writing and reading alike.
template <typename Visit> void Fields(Measured &m, Visit visit)
{
    // The part's name goes in front, so the two Samples keep apart in the file: "normal.checks"
    // and "loaded.checks". These strings are the file's keys; after a rename, lines written under
    // the old name match no field and their values are dropped. A field of a new type needs an
    // overload in both Writer and Reader.
    const auto samples = [&](const std::string &part, Samples &s) {
        visit(part + ".recordingError", s.recordingError);
        visit(part + ".uncertainTrials", s.uncertainTrials);
        visit(part + ".foreperiodAfterPress", s.foreperiodAfterPress);
        visit(part + ".foreperiodAfterMiss", s.foreperiodAfterMiss);
        visit(part + ".uncertainForeperiods", s.uncertainForeperiods);
        visit(part + ".responseWindow", s.responseWindow);
        visit(part + ".latePresses", s.latePresses);
        visit(part + ".lateFalseReactions", s.lateFalseReactions);
        visit(part + ".clearAfterPress", s.clearAfterPress);
        visit(part + ".pressSpread", s.pressSpread);
        visit(part + ".checks", s.checks);
    };
    visit("failure", m.failure);
    samples("normal", m.normal);
    samples("loaded", m.loaded);
    visit("looks", m.looks);
    visit("lateness", m.lateness);
    visit("idleStart", m.idleStart);
    visit("idleResults", m.idleResults);
    visit("programUp.firstFrameMs", m.programUp.firstFrameMs);
    visit("programUp.peakKiB", m.programUp.peakKiB);
    visit("bareUp.firstFrameMs", m.bareUp.firstFrameMs);
    visit("bareUp.peakKiB", m.bareUp.peakKiB);
    visit("labelUp.firstFrameMs", m.labelUp.firstFrameMs);
    visit("labelUp.peakKiB", m.labelUp.peakKiB);
    visit("fonts", m.fonts);
}

// A field's value as the rest of its line, and back.
struct Writer {
    std::ostringstream value;
    // max_digits10 is 17 for the usual 64-bit double, enough for the exact value to come back: 0.1
    // is written as 0.10000000000000001.
    Writer() { value << std::setprecision(std::numeric_limits<double>::max_digits10); }
    void operator()(const std::vector<double> &v)
    {
        for (std::size_t i = 0; i < v.size(); ++i)
            value << (i ? " " : "") << v[i];
    }
    void operator()(int v) { value << v; }
    void operator()(const Summary &s)
    {
        value << s.n << ' ' << s.min << ' ' << s.median << ' ' << s.p95 << ' ' << s.max;
    }
    void operator()(const std::optional<Idle> &idle)
    {
        // A count that was not taken leaves the value empty, which Reader turns back into an empty
        // optional.
        if (idle)
            value << idle->all << ' ' << idle->main;
    }
    void operator()(const std::string &text) { value << Escaped(text); }
    void operator()(const std::vector<std::string> &texts)
    {
        // A tab parts the texts here although it also parts the columns; that works because the
        // value is the last column and is read to the end of the line.
        for (std::size_t i = 0; i < texts.size(); ++i)
            value << (i ? "\t" : "") << Escaped(texts[i]);
    }
};

// Numbers in a vector and texts in a list are added to what the target holds, so samples of
// several runs pile up. The other overloads replace the target, so there the last line read wins.
struct Reader {
    std::istringstream value;
    void operator()(std::vector<double> &v)
    {
        for (double x = 0; value >> x;)
            v.push_back(x);
    }
    void operator()(int &v) { value >> v; }
    void operator()(Summary &s) { value >> s.n >> s.min >> s.median >> s.p95 >> s.max; }
    void operator()(std::optional<Idle> &idle)
    {
        // Reads into a temporary first: an empty or incomplete value leaves the target as it was,
        // and a run without a count does not erase an earlier one.
        Idle read;
        if (value >> read.all >> read.main)
            idle = read;
    }
    // Uses the whole buffer, since `>>` would stop at the first space.
    void operator()(std::string &text) { text = Unescaped(value.str()); }
    void operator()(std::vector<std::string> &texts)
    {
        for (std::string part; std::getline(value, part, '\t');)
            texts.push_back(Unescaped(part));
    }
};

// Appends an unknown name, so an index follows the order of first appearance and stays valid as
// more names come. The caller has to call Grow before it uses a new index.
std::size_t IndexOf(std::vector<std::string> &names, const std::string &name)
{
    const auto at = std::find(names.begin(), names.end(), name);
    if (at != names.end())
        return static_cast<std::size_t>(at - names.begin());
    names.push_back(name);
    return names.size() - 1;
}

// Grows the tables to every program and display system named so far.
void Grow(Results &r)
{
    // Existing entries survive the resize, as the name lists only get longer. With 2 programs and
    // 3 desks there are 2 rows of 3, and `outside` has 3. References into the tables taken before
    // this call may dangle.
    r.measured.resize(r.programs.size());
    for (auto &row : r.measured)
        row.resize(r.desks.size());
    r.outside.resize(r.desks.size());
}

} // namespace

void WriteResults(const Results &results, const std::string &path)
{
    // Earlier runs in the file stay. Writing the same results twice therefore doubles their
    // samples when the file is read.
    std::ofstream out(path, std::ios::app);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    for (std::size_t d = 0; d < results.desks.size(); ++d) {
        const std::string &desk = results.desks[d];
        Writer delivery, receipt;
        delivery(results.outside[d].delivery);
        receipt(results.outside[d].receipt);
        // The desk's name is written as it is, unlike a program's label, so it must contain no tab
        // or line break.
        out << "outside\t" << desk << "\tdelivery\t" << delivery.value.str() << '\n';
        out << "outside\t" << desk << "\treceipt\t" << receipt.value.str() << '\n';
        for (std::size_t p = 0; p < results.programs.size(); ++p) {
            // A copy, because Fields takes a changeable reference for the sake of reading.
            Measured m = results.measured[p][d];
            Fields(m, [&](const std::string &name, const auto &field) {
                // A fresh Writer for each field, as its stream would otherwise still hold the
                // fields before.
                Writer w;
                w(field);
                out << "measured\t" << Escaped(results.programs[p]) << '\t' << desk << '\t' << name
                    << '\t' << w.value.str() << '\n';
            });
        }
    }
}

Results ReadResults(const std::vector<std::string> &paths)
{
    Results r;
    for (const std::string &path : paths) {
        std::ifstream in(path);
        if (!in)
            throw std::runtime_error("cannot read " + path);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string kind, a, b, name, value;
            std::getline(fields, kind, '\t');
            std::getline(fields, a, '\t');
            std::getline(fields, b, '\t');
            // An "outside" line has four columns, with the part in `b`; a "measured" line has
            // five, with the desk in `b` and the field's name after it.
            if (kind == "outside") {
                std::getline(fields, value);
                const std::size_t d = IndexOf(r.desks, a);
                Grow(r);
                Reader reader{std::istringstream(value)};
                reader(b == "delivery" ? r.outside[d].delivery : r.outside[d].receipt);
                continue;
            }
            // Stops the whole read at the first line of another kind, a blank line included.
            if (kind != "measured")
                throw std::runtime_error(path + ": not a results file");
            std::getline(fields, name, '\t');
            // No delimiter here: the rest of the line is the value, with any tabs between list
            // entries. If it is empty, `value` stays empty and the vectors gain nothing.
            std::getline(fields, value);
            const std::size_t p = IndexOf(r.programs, Unescaped(a));
            const std::size_t d = IndexOf(r.desks, b);
            Grow(r);
            // Goes through all fields to find the one named. An unknown name changes no field,
            // though its program and desk are in the tables by now.
            Fields(r.measured[p][d], [&](const std::string &field, auto &target) {
                if (field == name) {
                    Reader reader{std::istringstream(value)};
                    reader(target);
                }
            });
        }
    }
    return r;
}

} // namespace bench
