#include "framewait.h"

#include "clockmapping.h"
#include "reportedmoment.h"
#include "systemtickcounter.h"

namespace zappomat {

std::optional<std::uint32_t> ShownMoment(const FrameReports &reports, std::uint32_t began,
                                         std::uint32_t ended)
{
    std::optional<std::uint32_t> moment;
    if (reports.presented) {
        if (reports.offset)
            moment = TickCount(Shifted(*reports.presented, *reports.offset));
    } else if (reports.callback && reports.clock == CLOCK_MONOTONIC) {
        moment = reports.callback;
    }
    if (moment && WithinSpan(*moment, began, ended))
        return moment;
    return std::nullopt;
}

void FrameWait::Begin(bool feedback, std::uint32_t repaintBegan)
{
    inWait = true;
    feedbackDue = feedback;
    callbackDue = true;
    began = repaintBegan;
    reports.presented.reset();
    reports.offset.reset();
    reports.callback.reset();
}

void FrameWait::Presented(const timespec &when, std::optional<std::int64_t> offset)
{
    answers = Answers::Yes;
    if (!inWait)
        return;
    feedbackDue = false;
    reports.presented = when;
    reports.offset = offset;
}

void FrameWait::Discarded()
{
    answers = Answers::Yes;
    feedbackDue = false;
}

void FrameWait::Callback(std::uint32_t milliseconds)
{
    if (!inWait)
        return;
    callbackDue = false;
    reports.callback = milliseconds;
}

bool FrameWait::Waiting() const
{
    if (!inWait)
        return false;
    if (feedbackDue && answers != Answers::No)
        return true;
    return callbackDue && !reports.presented;
}

std::optional<std::uint32_t> FrameWait::Finish(std::uint32_t ended)
{
    // The frame was made and no presented report followed within the
    // bound: this compositor does not answer feedback.
    if (feedbackDue && reports.callback && answers == Answers::Unknown)
        answers = Answers::No;
    inWait = false;
    return ShownMoment(reports, began, ended);
}

} // namespace zappomat
