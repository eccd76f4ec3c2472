#pragma once

#include "tickcounter.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>

namespace zappomat {

// A compositor without the presentation-time protocol announces no clock.
inline constexpr clockid_t UnknownClock = -1;

// Longest wait for a commit's reports: a frame for the commit to be taken
// up and another until it is presented, at refresh rates down to 30 Hz,
// and a little more. A hidden or blocked window gets no report at all; the
// disc then counts as shown when the bound has passed.
inline constexpr std::chrono::milliseconds ReportBound{100};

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

// How far CLOCK_MONOTONIC is ahead of a clock now (MonotonicOffset).
using ClockOffset = std::function<std::optional<std::int64_t>(clockid_t)>;

// The wait for one commit's reports, without the protocol: which events
// end it, and what the compositor is known to answer. A wait ends at the
// presented report; after a discarded one, or where the compositor does
// not answer presentation feedback (sway's headless output), at the frame
// callback. Until a compositor has answered or failed to answer once, a
// callback does not end the wait: a presented report may still follow, as
// on weston, whose callback comes at the repaint and `presented` a frame
// later. The start screen's commits tell that before the first disc. A
// discard tells nothing of it: sway's headless output discards a commit
// that the next one replaced, and presents none.
class FrameWait {
public:
    // `ticks` is the clock the moments are read on (CLOCK_MONOTONIC's
    // milliseconds); `offsetOf` reads how far it is ahead of another clock.
    explicit FrameWait(TickCounter &ticks, ClockOffset offsetOf);

    void SetClock(clockid_t clock) { reports.clock = clock; }
    // Whether input events' times stand for their moments. The protocol
    // leaves their base open: they are taken where the compositor announced
    // the tick counter's clock, and not without the presentation protocol
    // (KWin 5.27, cage), whose input times need not be on it.
    bool InputTimesTrusted() const { return reports.clock == CLOCK_MONOTONIC; }

    // A commit that no one waits for (the start screen's), whose frame
    // callback and presentation feedback are asked for only to learn
    // whether the compositor answers. First takes what the last probe
    // told: its callback without a feedback report for the bound means the
    // compositor does not answer. False, and no probe, once that is known.
    // The next Begin takes what the last probe told as well.
    bool Probe();
    // A commit whose frame callback, and with `feedback` presentation
    // feedback, were asked for; its repaint begins now.
    void Begin(bool feedback);
    // Reports; those that come after their wait has ended tell only whether
    // the compositor answers feedback at all. The presented moment's offset
    // to the tick counter's clock is read as it comes, while both clocks
    // are near that moment; Presented returns the moment on that clock, in
    // microseconds, where the offset could be read.
    std::optional<std::int64_t> Presented(const timespec &when);
    void Discarded();
    void Callback(std::uint32_t milliseconds);

    bool Waiting() const;
    // Ends the wait, whether its reports came or its bound passed; returns
    // the moment the commit was shown.
    std::optional<std::uint32_t> Finish();

private:
    enum class Answers { Unknown, Yes, No };

    void Reset(bool feedback);
    void LearnFromProbe(std::uint32_t now);

    TickCounter &ticks;
    ClockOffset offsetOf;
    Answers answers = Answers::Unknown;
    bool inWait = false;
    bool probing = false;
    bool feedbackDue = false;
    bool callbackDue = false;
    std::uint32_t began = 0;
    FrameReports reports;
};

} // namespace zappomat
