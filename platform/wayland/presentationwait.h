#pragma once

#include "framewait.h"
#include "tickcounter.h"

#include <cstdint>
#include <optional>

namespace zappomat {

// The requests the wait for a commit makes of the compositor's connection,
// apart from the protocol. Their reports go to the FrameWait.
class ReportRequests {
public:
    virtual ~ReportRequests() = default;

    virtual bool OffersFeedback() const = 0;
    // Asks the frame callback and, with `feedback`, presentation feedback
    // for the surface's next commit; false where the window has no surface.
    virtual bool Ask(bool feedback) = 0;
    // Destroy the last feedback object and frame callback, where still
    // there: their reports still to come are dropped.
    virtual void DropFeedback() = 0;
    virtual void DropFrame() = 0;
    // Runs the reports that have come in.
    virtual void DispatchPending() = 0;
    // Sends the requests made, then runs one batch of reports as they come,
    // waiting at most until the tick count `deadline`; false once it has
    // passed or the connection failed.
    virtual bool ReadUntil(std::uint32_t deadline) = 0;
};

// The display wait's order of requests on a Wayland compositor.
class PresentationWait {
public:
    PresentationWait(ReportRequests &requests, FrameWait &wait, TickCounter &ticks)
        : requests(requests), wait(wait), ticks(ticks)
    {}

    // A frame of the start screen is being painted: its reports, asked
    // now, tell before the first disc whether the compositor answers
    // feedback, so that no disc's wait is spent on learning it. Each paint
    // asks anew until that is known, as a commit that the next replaced
    // tells nothing. True once there is nothing more to ask (known, or a
    // disc has waited already).
    bool Probe();
    void BeforeRepaint();
    std::optional<std::uint32_t> WaitUntilShown();

private:
    void TakeReports();

    ReportRequests &requests;
    FrameWait &wait;
    TickCounter &ticks;
    bool probesDone = false;
};

} // namespace zappomat
