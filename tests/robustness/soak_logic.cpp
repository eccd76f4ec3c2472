// Whole tests one after another through the test procedure on the fake
// platform, as a person might take them: mostly answered, some missed,
// red discs mostly let pass, now and then a false reaction. The heap in use
// and the resident memory after the warm-up must stay where they were.
//
//   robustness_soak [--tests N]     (default 10000)
#include "fakeplatform.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace zappomat;
using namespace zappomat::testing;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true; // its quarantine holds freed memory for a while
#else
constexpr bool Sanitized = false;
#endif

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

long HeapInUse()
{
    return static_cast<long>(mallinfo2().uordblks);
}

struct Person {
    std::uint64_t state = 42;
    unsigned Next(unsigned bound)
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<unsigned>(state >> 33) % bound;
    }
};

// Runs one test to its end; true if it showed results.
bool WholeTest(FakePlatform &p, Person &person)
{
    p.messages.texts.clear();
    const bool discrimination = person.Next(2) == 1;
    p.test.StartTest(discrimination ? 2 : 1);
    while (p.test.State.TrialIndex >= 0) {
        if (person.Next(60) == 0) {
            p.test.OnWindowPress(1); // too early
            continue;
        }
        const bool red = discrimination && person.Next(2) == 1;
        p.random.script = {red ? 0.75f : 0.25f, static_cast<float>(person.Next(1000)) / 1000};
        p.clock.Advance(p.timer1.Due() - p.clock.Elapsed());
        if (!p.surface.DiscShowing()) {
            std::fprintf(stderr, "no disc came\n");
            std::exit(1);
        }
        if ((red && person.Next(50) != 0) || person.Next(8) == 0) {
            p.clock.Advance(500); // let pass, or missed
        } else {
            p.clock.Advance(120 + person.Next(360));
            p.test.OnWindowPress(static_cast<std::int16_t>(1 + person.Next(4)));
        }
    }
    return p.label2.visible;
}

} // namespace

int main(int argc, char **argv)
{
    long tests = 10000;
    if (argc == 3 && !std::strcmp(argv[1], "--tests"))
        tests = std::strtol(argv[2], nullptr, 10);
    constexpr long warmUp = 100;

    FakePlatform p;
    Person person;
    long finished = 0;
    long heapAfterWarmUp = 0, residentAfterWarmUp = 0;
    for (long i = 0; i < tests; ++i) {
        if (WholeTest(p, person))
            ++finished;
        if (i + 1 == warmUp) {
            heapAfterWarmUp = HeapInUse();
            residentAfterWarmUp = ResidentKiB();
        }
    }
    const long heapGrowth = HeapInUse() - heapAfterWarmUp;
    const long residentGrowth = ResidentKiB() - residentAfterWarmUp;
    std::printf(
        "%ld whole tests (%ld with results, %ld aborted); from test %ld to the last: heap in use "
        "%+ld bytes, resident memory %+ld KiB (now %ld KiB)\n",
        tests, finished, tests - finished, warmUp, heapGrowth, residentGrowth, ResidentKiB());
    if (Sanitized || tests <= warmUp)
        return 0;
    // A few bytes of slack for strings that reach a longer result text.
    if (heapGrowth > 4096 || residentGrowth > 256) {
        std::fprintf(stderr, "memory grew over %ld tests\n", tests - warmUp);
        return 1;
    }
    return 0;
}
