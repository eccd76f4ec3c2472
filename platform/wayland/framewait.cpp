/*
 * Tracks the reports for one commit at a time and turns them into the tick at which it was shown.
 * Probe and Begin start a round by clearing the reports, Presented, Discarded and Callback fill it
 * in, and Finish closes it. What is learned about feedback outlives the round and decides how long
 * later waits last.
 */
#include "framewait.h"

#include "clockmapping.h"
#include "reportedmoment.h"
#include "systemtickcounter.h"

#include <utility>

namespace zappomat {

std::optional<std::uint32_t> ShownMoment(const FrameReports &reports, std::uint32_t began,
                                         std::uint32_t ended)
{
    std::optional<std::uint32_t> moment;
    if (reports.presented) {
        // Without an offset the result stays empty, even if a callback came too.
        if (reports.offset)
            moment = TickCount(Shifted(*reports.presented, *reports.offset));
    } else if (reports.callback && reports.clock == CLOCK_MONOTONIC) {
        moment = reports.callback;
    }
    if (moment && WithinSpan(*moment, began, ended))
        return moment;
    return std::nullopt;
}

FrameWait::FrameWait(TickCounter &ticks, ClockOffset offsetOf)
    : ticks(ticks), offsetOf(std::move(offsetOf))
{}

void FrameWait::Reset(bool feedback)
{
    // The announced clock is kept: it does not belong to a single commit.
    feedbackDue = feedback;
    callbackDue = true;
    reports.presented.reset();
    reports.offset.reset();
    reports.callback.reset();
}

bool FrameWait::Probe()
{
    const std::uint32_t now = ticks.timeGetTime();
    // Must come before Reset, which clears the callback and the pending feedback that this judges.
    if (probing)
        LearnFromProbe(now);
    if (answers != Answers::Unknown)
        return false;
    Reset(true);
    probing = true;
    began = now;
    return true;
}

// The probe's callback can be dated only where it is on the tick
// counter's clock; elsewhere the first disc's wait learns it instead.
void FrameWait::LearnFromProbe(std::uint32_t now)
{
    probing = false;
    if (answers != Answers::Unknown || !feedbackDue || !reports.callback
        || reports.clock != CLOCK_MONOTONIC)
        return;
    const std::uint32_t made = *reports.callback;
    // A callback made at 2000 with feedback still due at 2100 settles it as No; at 2060 the answer
    // stays Unknown.
    if (WithinSpan(made, began, now) && now - made >= ReportBound.count())
        answers = Answers::No;
}

void FrameWait::Begin(bool feedback)
{
    const std::uint32_t now = ticks.timeGetTime();
    if (probing)
        LearnFromProbe(now);
    Reset(feedback);
    inWait = true;
    began = now;
}

std::optional<std::int64_t> FrameWait::Presented(const timespec &when)
{
    // Replaces even an earlier No, so later waits count on feedback again.
    answers = Answers::Yes;
    feedbackDue = false;
    reports.presented = when;
    reports.offset = offsetOf(reports.clock);
    if (!reports.offset)
        return std::nullopt;
    return MonotonicMicros(Shifted(when, *reports.offset));
}

void FrameWait::Discarded()
{
    feedbackDue = false;
}

void FrameWait::Callback(std::uint32_t milliseconds)
{
    callbackDue = false;
    reports.callback = milliseconds;
}

bool FrameWait::Waiting() const
{
    if (!inWait)
        return false;
    if (feedbackDue && answers != Answers::No)
        return true;
    // Once feedback is settled, the callback is what remains to wait for, unless a presented
    // report has made it needless.
    return callbackDue && !reports.presented;
}

std::optional<std::uint32_t> FrameWait::Finish()
{
    const std::uint32_t ended = ticks.timeGetTime();
    // The frame was made and no presented report followed within the
    // bound: this compositor does not answer feedback.
    if (feedbackDue && reports.callback && answers == Answers::Unknown)
        answers = Answers::No;
    inWait = false;
    return ShownMoment(reports, began, ended);
}

} // namespace zappomat
