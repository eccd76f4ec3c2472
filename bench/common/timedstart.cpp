/*
 * Times a program from just before its spawn to its first painted frame, with the caller's
 * callback doing the seeing. One function leaves the whole wait to the callback; the other polls
 * it and also notices a program that ends early.
 */
#include "timedstart.h"

#include "clock.h"
#include "processes.h"

#include <stdexcept>

namespace bench {

namespace {

constexpr double StartDeadlineMs = 20000;

} // namespace

std::pair<pid_t, double> StartToFrame(
    const std::string &path, const Environment &environment,
    const std::function<std::optional<double>(double since, double deadline)> &firstPainted)
{
    const double start = Now();
    const pid_t pid = Spawn(path, {}, environment, true);
    const auto painted = firstPainted(start, start + StartDeadlineMs);
    if (!painted) {
        Stop(pid);
        throw std::runtime_error(path + " painted nothing");
    }
    return {pid, *painted - start};
}

std::pair<pid_t, double> StartToLook(const std::string &path, const Environment &environment,
                                     const std::function<bool(double *at)> &look)
{
    const double start = Now();
    const pid_t pid = Spawn(path, {}, environment, true);
    double previous = start;
    for (;;) {
        if (Now() > start + StartDeadlineMs || !Running(pid)) {
            Stop(pid);
            throw std::runtime_error(path + " painted nothing");
        }
        double at = 0;
        // With start at 1000, a blank look at 1040 and a painted one at 1056 give 48 ms. If the
        // first look succeeds, `start` itself serves as the earlier moment.
        if (look(&at))
            return {pid, (previous + at) / 2 - start};
        previous = at;
    }
}

} // namespace bench
