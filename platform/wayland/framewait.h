#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace zappomat {

// A compositor without the presentation-time protocol announces no clock.
inline constexpr clockid_t UnknownClock = -1;

// What a Wayland compositor reported of one commit.
struct FrameReports {
    // The clock the compositor announced (wp_presentation.clock_id).
    clockid_t clock = UnknownClock;
    // The presented moment on that clock, and how far CLOCK_MONOTONIC was
    // ahead of it as the report came; no offset where the clock cannot be
    // read here.
    std::optional<timespec> presented;
    std::optional<std::int64_t> offset;
    // The frame callback's milliseconds, whose base the protocol leaves open.
    std::optional<std::uint32_t> callback;
};

// The moment the commit was shown, as a tick count: the presented moment,
// mapped from the compositor's clock to the tick counter's; else the frame
// callback's time, where the compositor announced the tick counter's own
// clock (CLOCK_MONOTONIC), as it then stamps its frames on it. Either only
// within the span from `began`, the reading as the repaint began, to
// `ended`, the reading as the wait ended. Nothing where no report can be
// trusted: the reading at the wait's end then marks it.
std::optional<std::uint32_t> ShownMoment(const FrameReports &reports, std::uint32_t began,
                                         std::uint32_t ended);

// The wait for one commit's reports, without the protocol: which events
// end it, and what the compositor is known to answer. A wait ends at the
// presented report; after a discarded one, or where the compositor does
// not answer presentation feedback (sway's headless output), at the frame
// callback. Until a compositor has answered or failed to answer once, a
// callback does not end the wait: a presented report may still follow, as
// on weston, whose callback comes at the repaint and `presented` a frame
// later.
class FrameWait {
public:
    void SetClock(clockid_t clock) { reports.clock = clock; }
    clockid_t Clock() const { return reports.clock; }
    // Whether input events' times stand for their moments. The protocol
    // leaves their base open: they are taken where the compositor announced
    // the tick counter's clock, and not without the presentation protocol
    // (KWin 5.27, cage), whose input times need not be on it.
    bool InputTimesTrusted() const { return reports.clock == CLOCK_MONOTONIC; }

    // A commit whose frame callback, and with `feedback` presentation
    // feedback, were asked for; `began` is the reading as its repaint began.
    void Begin(bool feedback, std::uint32_t began);
    // Reports; those that come after their wait has ended tell only whether
    // the compositor answers feedback at all.
    void Presented(const timespec &when, std::optional<std::int64_t> offset);
    void Discarded();
    void Callback(std::uint32_t milliseconds);

    bool Waiting() const;
    // Ends the wait, whether its reports came or its bound passed, at the
    // reading `ended`; returns the moment the commit was shown.
    std::optional<std::uint32_t> Finish(std::uint32_t ended);

private:
    enum class Answers { Unknown, Yes, No };

    Answers answers = Answers::Unknown;
    bool inWait = false;
    bool feedbackDue = false;
    bool callbackDue = false;
    std::uint32_t began = 0;
    FrameReports reports;
};

} // namespace zappomat
