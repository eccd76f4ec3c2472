// Runs the event driver over the test procedure: `runs` drivers with the
// seeds seed, seed+1, ..., sharing `events` events between them, or one
// driver over the bytes of a file (a fuzzer input or a saved run).
//
//   robustness_drive [--seed N] [--events N] [--runs N] [--save FILE]
//   robustness_drive --replay FILE
//
// On a failed check it prints the seed, the check and the last events.
// --save FILE writes the bytes of the last run, or of the failing one, to
// FILE: for --replay, and as a fuzzer corpus entry.
#include "eventdriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace zappomat::robustness;

namespace {

void Print(const char *what, const EventDriver::Counts &c)
{
    std::printf(
        "%s: %ld events (%ld inside messages), %ld presses delivered, %ld kept from the window, "
        "%ld ticks, %ld resizes; %ld tests started, %ld finished, %ld aborted; %ld results "
        "(%ld across the counter's sign change or wrap), %ld false reactions\n",
        what, c.events, c.nested, c.presses, c.dropped, c.ticks, c.resizes, c.starts, c.finished,
        c.aborted, c.results, c.wrapped, c.falseReactions);
}

void Add(EventDriver::Counts &sum, const EventDriver::Counts &c)
{
    sum.events += c.events;
    sum.nested += c.nested;
    sum.presses += c.presses;
    sum.dropped += c.dropped;
    sum.ticks += c.ticks;
    sum.resizes += c.resizes;
    sum.starts += c.starts;
    sum.finished += c.finished;
    sum.aborted += c.aborted;
    sum.results += c.results;
    sum.falseReactions += c.falseReactions;
    sum.wrapped += c.wrapped;
}

void Write(const char *path, const std::vector<std::uint8_t> &data)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(data.data()),
               static_cast<std::streamsize>(data.size()));
}

int Replay(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 2;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BufferBytes bytes(reinterpret_cast<const std::uint8_t *>(data.data()), data.size());
    EventDriver driver(bytes);
    driver.OnFailure = [path](const std::string &report) {
        std::fprintf(stderr, "replay of %s failed\n%s", path, report.c_str());
        std::exit(1);
    };
    while (driver.Step()) {
    }
    Print(path, driver.Totals());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    unsigned long long seed = 1;
    long events = 1000000;
    long runs = 100;
    const char *save = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seed"))
            seed = std::strtoull(argv[i + 1], nullptr, 0);
        else if (!std::strcmp(argv[i], "--events"))
            events = std::strtol(argv[i + 1], nullptr, 0);
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1L, std::strtol(argv[i + 1], nullptr, 0));
        else if (!std::strcmp(argv[i], "--save"))
            save = argv[i + 1];
        else if (!std::strcmp(argv[i], "--replay"))
            return Replay(argv[i + 1]);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }

    EventDriver::Counts total;
    for (long run = 0; run < runs; ++run) {
        const unsigned long long runSeed = seed + static_cast<unsigned long long>(run);
        SeededBytes bytes(runSeed, save != nullptr);
        EventDriver driver(bytes);
        driver.OnFailure = [&](const std::string &report) {
            std::fprintf(stderr, "seed %llu failed after %ld events\n%s", runSeed,
                         driver.Totals().events, report.c_str());
            if (save) {
                Write(save, bytes.Recorded);
                std::fprintf(stderr, "its bytes are in %s: replay with --replay %s\n", save, save);
            }
            std::fprintf(stderr, "repeat with: --seed %llu --runs 1 --events %ld\n", runSeed,
                         driver.Totals().events + 1);
            std::exit(1);
        };
        const long share = events / runs + (run < events % runs ? 1 : 0);
        while (driver.Totals().events < share)
            driver.Step();
        Add(total, driver.Totals());
        if (save)
            Write(save, bytes.Recorded);
    }
    char what[96];
    std::snprintf(what, sizeof what, "seeds %llu..%llu", seed,
                  seed + static_cast<unsigned long long>(runs) - 1);
    Print(what, total);
    return 0;
}
