/*
 * Turns a stream of bytes into presses, ticks, stalls and resizes for the test procedure and
 * checks the outcome against an account of its own, `expected`. Step() lets one byte choose what
 * happens; the chosen method moves the virtual clock, calls the procedure where needed and updates
 * the account, and CheckInvariants() then compares the two. A false reaction opens a message
 * inside OnWindowPress(), so WhileMessageOpen() runs further events nested in that press, and the
 * account must be right before the call. All choices come from the bytes, so the same bytes repeat
 * the same run.
 */
#include "eventdriver.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace zappomat::robustness {

namespace {

// These texts are compared byte for byte with what the procedure shows, so a change of wording
// there has to be made here too.
const std::string StartText =
    "Zum Starten hier klicken [] Linke Maustaste = normal, Rechte Maustaste= Unterscheidungstest";
const std::string AbortText = "3 falsche Reaktionen. Test wird abgebrochen!";

// `count` includes the reaction being reported, so it is 1 or 2 here; the third gets AbortText
// instead.
std::string FalseReactionText(bool wrongColour, int count)
{
    return (wrongColour ? "Reaktion auf die falsche Farbe! Falschreaktion "
                        : "Zu früh reagiert! Falschreaktion ")
           + std::to_string(count) + ". Testabbruch bei 3!";
}

int Flag(bool b)
{
    return b ? 1 : 0;
}

// Looks at the period that was set, not at the time left, so it holds right up to the tick.
bool DelayInRange(const DriverTimer &t)
{
    return t.Period() >= 1200 && t.Period() <= 4200;
}

// The elapsed milliseconds a result holds: the unsigned difference of two
// readings, so right across the counter's wrap, at most what 16 bits hold.
std::int16_t Elapsed(std::uint32_t from, std::uint32_t to)
{
    // From 0xFFFFFFF0 to 0x64 the difference is 16 + 100 = 116. The cap has to come before the
    // cast, since 40000 would turn negative in 16 bits.
    return static_cast<std::int16_t>(std::min<std::uint32_t>(to - from, 32767));
}

} // namespace

// The clock's start takes the first bytes and the separator the next one. Another order would give
// a saved input a different run.
EventDriver::EventDriver(ByteSource &source)
    : bytes(source), clock([&source] {
          // Often close to the counter's sign change or wrap.
          const std::uint8_t where = source.Byte();
          // At most 255 * 40 = 10200 ms before the wrap, near enough for a few trials to reach it.
          // The next branch does the same for the step from 0x7FFFFFFF to 0x80000000.
          if (where < 64)
              return 0xFFFFFFFFu - source.Byte() * 40u;
          if (where < 128)
              return 0x7FFFFFFFu - source.Byte() * 40u;
          return source.Long();
      }())
{
    numbers.separator = bytes.Byte() < 128 ? "," : ".";
    label1.visible = true;
    WindowGeometry::Apply(surface, label2, pixelWidth, pixelHeight);
    // The message box calls this before it returns, which nests the events in the press that
    // opened the message.
    messages.WhileOpen = [this] { WhileMessageOpen(); };
    // A timer starts out active, but with a period of 0 it does not run.
    timer1.SetPeriod(0);
    timer2.SetPeriod(0);
    // A default that the owner may replace. If a replacement returns, the run goes on after the
    // failed check.
    OnFailure = [](const std::string &report) {
        std::fputs(report.c_str(), stderr);
        std::abort();
    };
}

// The bounds are shares of 256: 110 steps in 256 answer the next disc, 29 resize, 4 press at once.
// Moving a bound, or changing how many bytes a branch reads, changes what saved inputs do. A step
// can deliver several events or none, so counts.events is not the number of steps.
bool EventDriver::Step()
{
    if (!bytes.HasMore())
        return false;
    messages.texts.clear();
    const std::uint8_t kind = bytes.Byte();
    if (kind < 110) {
        RespondToNextDisc();
    } else if (kind < 160) {
        FireNextDue();
    } else if (kind < 185) {
        AdvanceInOrder(DecodeDelay());
    } else if (kind < 197) {
        Stall(DecodeDelay());
    } else if (kind < 209) {
        FireOutOfOrder((bytes.Byte() & 1) != 0);
    } else if (kind < 238) {
        // The width needs a statement of its own: C++ leaves the order of evaluating arguments
        // open, and the bytes must be read in one fixed order to replay.
        const int width = DecodeSize();
        Resize(width, DecodeSize());
    } else if (kind < 248) {
        ToggleMinimised();
    } else if (kind < 252) {
        AdvanceInOrder(DecodeDelay());
        DeliverPress(DecodeButton());
    } else {
        DeliverPress(DecodeButton());
    }
    CheckInvariants();
    return true;
}

// Inside the message's own event loop: ticks, resizes and presses that the
// modal box keeps from the window, until the person dismisses it.
void EventDriver::WhileMessageOpen()
{
    ++messageDepth;
    Note("message \"%s\"", messages.texts.empty() ? "" : messages.texts.back().c_str());
    Expect(messageDepth == 1, "only one message is open at a time");
    // DeliverPress() set expected.message before it called the procedure, so the text can be
    // checked while the message is still open.
    Expect(!messages.texts.empty() && messages.texts.back() == expected.message,
           "the message has the expected text");
    Expect(!timer1.Running(), "Timer1 is stopped while a message is open");
    Expect(!surface.DiscShowing(), "no disc shows behind a message");
    // The message closes on a byte below 90, after 200 rounds, or when the input is used up, so a
    // run cannot hang here.
    for (int i = 0; i < 200 && bytes.HasMore(); ++i) {
        const std::uint8_t kind = bytes.Byte();
        if (kind < 90)
            break;
        ++counts.nested;
        if (kind < 140) {
            FireNextDue();
        } else if (kind < 170) {
            AdvanceInOrder(DecodeDelay());
        } else if (kind < 185) {
            Stall(DecodeDelay());
        } else if (kind < 200) {
            FireOutOfOrder((bytes.Byte() & 1) != 0);
        } else if (kind < 220) {
            const int width = DecodeSize();
            Resize(width, DecodeSize());
        } else if (kind < 230) {
            ToggleMinimised();
        } else {
            DropPress(DecodeButton());
        }
        CheckInvariants();
    }
    Note("dismiss");
    --messageDepth;
}

// What a person mostly does: wait for the next disc and answer it, or let a
// red one pass in the discrimination test; while idle, start a test.
void EventDriver::RespondToNextDisc()
{
    // Each round moves to the earlier due time of the running timers. The bound ends the wait even
    // if no disc comes; the press below is then judged by whatever state was reached.
    for (int i = 0; i < 8 && !expected.discOpen && (timer1.Running() || timer2.Running()); ++i) {
        const std::int64_t due = timer2.Running()
                                         && (!timer1.Running() || timer2.Due() < timer1.Due())
                                     ? timer2.Due()
                                     : timer1.Due();
        // An overdue timer gives a negative distance; 0 fires it now without moving the clock
        // back.
        AdvanceInOrder(std::max<std::int64_t>(0, due - clock.Now));
    }
    if (!expected.discOpen) {
        DeliverPress(DecodeButton());
        return;
    }
    // Read in both kinds of test, though it matters only for a red disc in the discrimination
    // test, which 250 values in 256 let pass.
    const std::uint8_t choice = bytes.Byte();
    if (expected.discrimination && expected.discColour == Red && choice < 250)
        return;
    // The response window can run out during this wait and close the trial, so the press is
    // classified only on delivery. With a wait of 499 ms it is a response; with 500 the tick comes
    // first and the press falls on the moment the disc went; with 501 it is premature.
    AdvanceInOrder(DecodeResponseTime());
    DeliverPress(DecodeButton());
}

// What the rules make of a press, from the driver's own account.
EventDriver::PressKind EventDriver::Classify(std::int16_t button, std::uint32_t now) const
{
    // The button matters only while idle; during a test any button counts as a reaction.
    if (!expected.running)
        return button == 1 || button == 2 ? PressKind::Start : PressKind::Ignored;
    // Readings of one millisecond cannot tell a press from the disc's going.
    if (expected.discOpen && static_cast<std::int32_t>(now - expected.discAt) >= 500)
        return PressKind::AfterWindow;
    // The differences are unsigned, so they hold across the wrap. With a disc drawn at 1000 and
    // answered at 1300, a second press at 1300 changes nothing, while one at 1301 is premature.
    if (!expected.discOpen && expected.discGone
        && now - expected.discAt <= *expected.discGone - expected.discAt)
        return PressKind::OnShownDisc;
    if (!expected.discOpen)
        return PressKind::Premature;
    // Comes after the check for 500 ms, so a late press on a red disc is no false reaction.
    if (expected.discrimination && expected.discColour == Red)
        return PressKind::WrongColour;
    return PressKind::Response;
}

// Predicts the kind of press from `expected`, delivers it, then checks what the procedure made of
// it. The counts taken before the call show whether it drew, cleared or showed anything.
void EventDriver::DeliverPress(std::int16_t button)
{
    ++counts.events;
    ++counts.presses;
    Note("press %d", button);
    const auto now = clock.timeGetTime();
    const PressKind kind = Classify(button, now);

    const std::size_t messagesBefore = messages.texts.size();
    const int clearsBefore = surface.clears;
    const long drawsBefore = random.Draws;
    const bool label2Before = label2.visible;
    // A false reaction goes into the account before the call, because the message opens inside it
    // and nested events run CheckInvariants() against these fields. The other kinds open no
    // message and are entered afterwards.
    if (kind == PressKind::WrongColour || kind == PressKind::Premature) {
        ++counts.falseReactions;
        ++expected.falseReactions;
        expected.discOpen = false;
        // Lets CheckInvariants() accept a third false reaction, but only while the abort message
        // is open; the flag falls right after the call.
        expected.abortOpen = expected.falseReactions == 3;
        expected.message = expected.abortOpen ? AbortText
                                              : FalseReactionText(kind == PressKind::WrongColour,
                                                                  expected.falseReactions);
    }

    test.OnWindowPress(button);
    expected.abortOpen = false;

    const std::size_t shown = messages.texts.size() - messagesBefore;
    switch (kind) {
    case PressKind::Ignored:
        Expect(test.State.TrialIndex == -1, "a press with another button starts nothing");
        Expect(surface.clears == clearsBefore && random.Draws == drawsBefore
                   && label2.visible == label2Before,
               "a press with another button changes nothing");
        Expect(shown == 0, "a press while idle shows no message");
        break;
    case PressKind::Start:
        ++counts.starts;
        // Everything starts afresh except Label2's caption. A start hides the label but leaves its
        // text, which has to be there unchanged if this test is aborted.
        expected = Expected{true, button == 2, {}, 0, false, Red, 0, false, expected.label2Caption,
                            {},   false,       {}};
        Expect(test.State.TrialIndex == 0 && test.State.FalseReactions == 0,
               "a start resets the counters");
        Expect(test.State.DiscriminationMode == (button == 2), "the button chooses the test");
        Expect(!surface.DiscShowing() && surface.lines.empty(), "a start clears the surface");
        Expect(!label1.visible && !label2.visible, "a start hides both labels");
        Expect(label1.caption == StartText, "a start sets the start text");
        Expect(timer1.Running() && DelayInRange(timer1), "a start schedules the first disc");
        Expect(surface.fill == Red, "a start sets the fill colour to red");
        Expect(shown == 0, "a start shows no message");
        break;
    case PressKind::OnShownDisc:
        Expect(shown == 0 && surface.clears == clearsBefore && random.Draws == drawsBefore,
               "a press on a disc still shown changes nothing");
        break;
    case PressKind::AfterWindow:
        Expect(shown == 0, "a press after the window shows no message");
        CheckClosedAfterWindow(now);
        break;
    case PressKind::Response:
        // Below 500 here, as Classify() sends later presses to AfterWindow.
        expected.stored.push_back(Elapsed(expected.discAt, now));
        expected.discOpen = false;
        expected.discGone = now;
        ++counts.results;
        // The first comparison catches the wrap to 0, the second the step past 0x7FFFFFFF, where
        // the reading turns negative as a signed number.
        if (now < expected.discAt
            || static_cast<std::int32_t>(now) < static_cast<std::int32_t>(expected.discAt))
            ++counts.wrapped;
        Expect(shown == 0, "a response shows no message");
        Expect(!surface.DiscShowing(), "a response clears the disc");
        if (expected.stored.size() == TrialCount) {
            CheckResultsShown();
        } else {
            Expect(timer1.Running() && DelayInRange(timer1)
                       && timer1.Due() == clock.Now + timer1.Period(),
                   "a response schedules the next disc from the press");
        }
        break;
    case PressKind::WrongColour:
    case PressKind::Premature:
        Expect(shown == 1, "a false reaction shows exactly one message");
        if (expected.falseReactions == 3) {
            CheckAborted();
        } else {
            Expect(test.State.TrialIndex == static_cast<int>(expected.stored.size()),
                   "a false reaction stores nothing");
            // The clock may have moved while the message was open. A delay counted from the press
            // instead would end too early and fail this check.
            Expect(timer1.Running() && DelayInRange(timer1)
                       && timer1.Due() == clock.Now + timer1.Period(),
                   "after the message the next disc is scheduled from its dismissal");
            Expect(!test.State.AwaitingResponse,
                   "after a false reaction no disc awaits a response");
        }
        break;
    }
}

// A press made once the window had run out closes the trial as its tick would.
void EventDriver::CheckClosedAfterWindow(std::uint32_t now)
{
    expected.discOpen = false;
    expected.discGone = now;
    // A miss is stored as 500 however late the press came. A red disc left alone in the
    // discrimination test is correct and stores nothing.
    if (!expected.discrimination || expected.discColour == Yellow) {
        expected.stored.push_back(500);
        ++counts.results;
    }
    Expect(!surface.DiscShowing() && !test.State.AwaitingResponse,
           "a press after the window closes the trial as its tick");
    if (expected.stored.size() == TrialCount)
        CheckResultsShown();
    else
        Expect(test.State.TrialIndex == static_cast<int>(expected.stored.size())
                   && DelayInRange(timer1),
               "a press after the window stores the miss and schedules the next disc");
}

// Only noted and counted: the procedure is not called, so its state must stay as it was.
void EventDriver::DropPress(std::int16_t button)
{
    ++counts.events;
    ++counts.dropped;
    Note("press %d, kept from the window by the message", button);
}

// Delivers one tick at the clock's present time; the caller has already moved the clock to the due
// time or past it.
void EventDriver::Fire(DriverTimer &timer)
{
    ++counts.events;
    ++counts.ticks;
    const bool first = &timer == &timer1;
    Note("tick Timer%d", first ? 1 : 2);
    const std::size_t discsBefore = surface.discs.size();
    const int clearsBefore = surface.clears;
    // Timer1's schedule before the tick, to show below that a Timer2 tick after a closed trial
    // leaves it alone.
    const int period1 = timer1.Period();
    const std::int64_t due1 = timer1.Due();
    // Has to come before the handler: a restart inside the handler then sets the final due time
    // instead of being pushed on by another period.
    timer.Fired();

    if (first)
        test.OnStimulusTimer();
    else
        test.OnResponseWindowTimer();

    if (!expected.running) {
        Expect(!timer1.Running() && !timer2.Running(), "a tick while idle stops both timers");
        Expect(surface.discs.size() == discsBefore, "a tick while idle draws nothing");
        return;
    }
    if (first) {
        Expect(surface.discs.size() == discsBefore + 1, "Timer1 draws one disc");
        CheckDisc();
        expected.discOpen = true;
        expected.discColour = surface.discs.back().fill;
        expected.discAt = clock.timeGetTime();
        // The new disc has not gone yet; the time the last one went must not excuse a press on
        // this one.
        expected.discGone.reset();
        Expect(test.State.StimulusTime == static_cast<std::int32_t>(expected.discAt),
               "the disc's time is taken at once");
        Expect(test.State.AwaitingResponse, "a disc awaits a response");
        Expect(timer2.Running() && timer2.Period() == 500,
               "a disc opens the 500 ms response window");
        return;
    }
    Expect(!timer2.Running(), "Timer2 stops at its tick");
    Expect(surface.discs.size() <= discsBefore, "Timer2 draws no disc");
    // A press can close the trial before Timer2's tick: after an answer at 300 ms, a tick at 500
    // must neither store a second result nor move the next disc.
    if (!expected.discOpen) {
        // The red disc of a wrong-colour press, its message open, goes now.
        if (surface.clears > clearsBefore)
            expected.discGone = clock.timeGetTime();
        Expect(test.State.TrialIndex == static_cast<int>(expected.stored.size()),
               "a tick after a closed trial stores nothing");
        // With a message open Timer1 is stopped, so there is no schedule to keep.
        if (messageDepth == 0)
            Expect(timer1.Period() == period1 && timer1.Due() == due1,
                   "the next disc stays scheduled");
        return;
    }
    expected.discOpen = false;
    expected.discGone = clock.timeGetTime();
    if (!expected.discrimination || expected.discColour == Yellow) {
        expected.stored.push_back(500);
        ++counts.results;
    }
    Expect(!surface.DiscShowing(), "the response window clears the disc");
    if (expected.stored.size() == TrialCount)
        CheckResultsShown();
    else
        Expect(DelayInRange(timer1), "the response window schedules the next disc");
}

// Fires what falls due within `ms`, earliest first, and ends at the target time. The timers are
// looked at afresh after each tick, since a handler may stop or restart either of them.
void EventDriver::AdvanceInOrder(std::int64_t ms)
{
    const std::int64_t target = clock.Now + ms;
    for (;;) {
        DriverTimer *next = nullptr;
        // Timer2 stands first and a later one must be strictly earlier to replace it, so at equal
        // due times the response window closes before the next disc is drawn.
        for (DriverTimer *t : {&timer2, &timer1}) {
            if (t->Running() && t->Due() <= target && (!next || t->Due() < next->Due()))
                next = t;
        }
        if (!next)
            break;
        // A tick left over from a stall fires at the present time, not back at its due time.
        clock.Now = std::max(clock.Now, next->Due());
        Fire(*next);
        CheckInvariants();
    }
    clock.Now = std::max(clock.Now, target);
}

// The event loop was busy: time passes and due ticks wait.
void EventDriver::Stall(std::int64_t ms)
{
    ++counts.events;
    Note("busy for %lld ms", static_cast<long long>(ms));
    // No timer is looked at, so a press can arrive 500 ms or more after the disc with Timer2's
    // tick still waiting, the case Classify() calls AfterWindow.
    clock.Now += ms;
}

// Either running timer fires next, even while the other is overdue.
void EventDriver::FireOutOfOrder(bool second)
{
    DriverTimer *t = second ? &timer2 : &timer1;
    // Falls back to the other timer if the chosen one is stopped. With both stopped nothing
    // happens and no event is counted.
    if (!t->Running())
        t = second ? &timer1 : &timer2;
    if (!t->Running())
        return;
    clock.Now = std::max(clock.Now, t->Due());
    Fire(*t);
}

void EventDriver::FireNextDue()
{
    DriverTimer *next = nullptr;
    for (DriverTimer *t : {&timer2, &timer1}) {
        if (t->Running() && (!next || t->Due() < next->Due()))
            next = t;
    }
    // Goes through AdvanceInOrder(), so both timers fire if they are due at the same moment. With
    // none running, time simply passes.
    if (next)
        AdvanceInOrder(std::max<std::int64_t>(0, next->Due() - clock.Now));
    else
        Stall(DecodeDelay());
}

void EventDriver::Resize(int width, int height)
{
    ++counts.events;
    ++counts.resizes;
    Note("resize to %d x %d", width, height);
    // A resize also ends the minimised state, so the next toggle minimises again and saves this
    // new size.
    minimised = false;
    pixelWidth = width;
    pixelHeight = height;
    WindowGeometry::Apply(surface, label2, width, height);
}

void EventDriver::ToggleMinimised()
{
    ++counts.events;
    if (minimised) {
        Note("restore");
        minimised = false;
        pixelWidth = restoreWidth;
        pixelHeight = restoreHeight;
    } else {
        Note("minimise");
        minimised = true;
        restoreWidth = pixelWidth;
        restoreHeight = pixelHeight;
        // At height 0 the unit is 1/1000 pixel, so Label2's 33 pixels measure 33000 units on a
        // surface that is 0 high.
        pixelWidth = 0;
        pixelHeight = 0;
    }
    WindowGeometry::Apply(surface, label2, pixelWidth, pixelHeight);
}

std::int16_t EventDriver::DecodeButton()
{
    const std::uint8_t b = bytes.Byte();
    if (b < 96)
        return 1;
    if (b < 160)
        return 2;
    if (b < 176)
        return 4;
    // Any 16-bit value, negative ones included, to try buttons that must not start a test.
    return static_cast<std::int16_t>(bytes.Word());
}

std::int64_t EventDriver::DecodeDelay()
{
    const std::uint8_t b = bytes.Byte();
    if (b < 192)
        return std::int64_t{b} * 3; // 0 to 573 ms: around the response window
    // 0 to 4700 ms in steps of 100, which spans the delays of 1200 to 4200 ms before a disc.
    if (b < 240)
        return std::int64_t{b - 192} * 100;
    return bytes.Word();
}

std::int64_t EventDriver::DecodeResponseTime()
{
    const std::uint8_t b = bytes.Byte();
    if (b < 240)
        return std::int64_t{b} * 2; // 0 to 478 ms: in time
    // 494 to 505 ms, so both sides of the 500 ms limit are met.
    if (b < 252)
        return 494 + (b - 240); // around the end of the response window
    return DecodeDelay();
}

int EventDriver::DecodeSize()
{
    const std::uint8_t b = bytes.Byte();
    if (b < 48)
        return b; // down to 0: the units are redefined
    // 48 to 2464 pixels in steps of 16. At 15 twips each, 48 and 64 still fall short of 1000
    // twips; from 80 pixels, 1200 twips, the unit stays the twip.
    if (b < 200)
        return 48 + (b - 48) * 16;
    // The mask keeps the size from 0 to 32767, never negative.
    return bytes.Word() & 0x7FFF;
}

// Holds after each step, each tick of AdvanceInOrder() and each nested event. Whatever changes the
// procedure's state has to update `expected` before this runs.
void EventDriver::CheckInvariants()
{
    const TestState &s = test.State;
    Expect(s.TrialIndex >= -1 && s.TrialIndex <= 24, "TrialIndex is -1..24 between events");
    Expect((s.TrialIndex >= 0) == expected.running, "a test runs exactly when expected");
    Expect(surface.fill == Red || surface.fill == Yellow, "the fill colour is red or yellow");
    if (!expected.running) {
        Expect(!s.AwaitingResponse, "no response is awaited while idle");
        Expect(!timer1.Running() && !timer2.Running(), "both timers are stopped while idle");
        Expect(label1.visible, "the start text shows while idle");
        Expect(label2.visible == expected.resultsShown, "results show only after a finished test");
        Expect(label2.caption == expected.label2Caption, "Label2 keeps the last results");
        return;
    }
    // TrialIndex doubles as the number of results stored so far, and only that many entries of
    // Results are compared.
    Expect(s.TrialIndex == static_cast<int>(expected.stored.size()),
           "one result per counted trial");
    for (std::size_t i = 0; i < expected.stored.size(); ++i)
        Expect(s.Results[i] == expected.stored[i], "each stored result is the one due");
    Expect(s.FalseReactions == expected.falseReactions, "every false reaction is counted once");
    Expect((s.FalseReactions >= 0 && s.FalseReactions <= 2)
               || (expected.abortOpen && s.FalseReactions == 3),
           "FalseReactions is 0..2 during a test");
    Expect(s.DiscriminationMode == expected.discrimination, "the test keeps its kind");
    Expect(!label1.visible && !label2.visible, "both labels are hidden during a test");
    // The remaining checks need a running Timer1, which starts again only once the message is
    // dismissed.
    if (messageDepth > 0) {
        Expect(!timer1.Running(), "Timer1 is stopped while a message is open");
        Expect(!surface.DiscShowing(), "no disc is drawn while a message is open");
        return;
    }
    Expect(s.AwaitingResponse == expected.discOpen,
           "a response is awaited exactly while a trial is open");
    Expect(surface.DiscShowing() == expected.discOpen,
           "a disc shows exactly while its trial is open");
    // Holds with a disc open too: Timer1 runs through the whole test except while a message is
    // open.
    Expect(timer1.Running() && DelayInRange(timer1), "Timer1 counts a delay of 1200 to 4200 ms");
}

void EventDriver::CheckDisc()
{
    const testing::Disc &d = surface.discs.back();
    // Exact comparison is right here, since halving a float in double precision loses nothing.
    Expect(d.cx == surface.width / 2.0 && d.cy == surface.height / 2.0,
           "the disc is at the surface's centre");
    Expect(std::isfinite(d.radius), "the disc's radius is a number");
    Expect(d.mode == RasterMode::CopyPen, "the disc is drawn in copy pen");
    if (expected.discrimination)
        Expect(d.fill == Red || d.fill == Yellow, "a discrimination disc is red or yellow");
    else
        Expect(d.fill == Red, "a simple test's disc is red");
}

// Run within the event that stored the last result, so the surface still has the size the chart
// was drawn with.
void EventDriver::CheckResultsShown()
{
    ++counts.finished;
    std::vector<std::int16_t> sorted = expected.stored;
    std::sort(sorted.begin(), sorted.end());
    // Turns the account to idle, so the next CheckInvariants() expects stopped timers and visible
    // labels.
    expected.running = false;
    expected.discOpen = false;
    expected.resultsShown = true;
    expected.label2Caption = ExpectedResultText(sorted);
    const TestState &s = test.State;
    Expect(s.TrialIndex == -1, "the 25th result ends the test");
    Expect(std::equal(sorted.begin(), sorted.end(), s.Results.begin()),
           "the results are the stored ones, ascending");
    Expect(label2.caption == expected.label2Caption, "Label2's text agrees with the results");
    Expect(label1.visible && label2.visible, "both labels show with the results");
    Expect(!s.AwaitingResponse && !timer1.Running() && !timer2.Running(),
           "the results stop both timers");
    Expect(!surface.DiscShowing() && surface.lines.size() == TrialCount,
           "the chart has one bar per result");
    // At a height of 573 pixels this is 8595 - 495 = 8100, and a result of 300 ms reaches from
    // there up to 5100.
    const double base = static_cast<double>(surface.height) - label2.height;
    for (std::size_t i = 0; i < surface.lines.size(); ++i) {
        const testing::Line &l = surface.lines[i];
        Expect(l.x1 == l.x2 && l.y2 == base && l.y1 == base - s.Results[i] * 10.0,
               "each bar stands on Label2, 10 units per ms");
        Expect(l.colour == Black && l.mode == RasterMode::NotCopyPen,
               "bars are black in not-copy-pen");
        Expect(i == 0 || l.x1 > surface.lines[i - 1].x1, "bars run left to right");
    }
    Expect(surface.mode == RasterMode::CopyPen, "the chart leaves copy pen on");
}

// Called after the abort message is dismissed; until then the account still has the test running.
void EventDriver::CheckAborted()
{
    ++counts.aborted;
    expected.running = false;
    expected.discOpen = false;
    const TestState &s = test.State;
    Expect(s.TrialIndex == -1, "the third false reaction ends the test");
    Expect(!messages.texts.empty() && messages.texts.back() == AbortText,
           "the third shows the abort message");
    Expect(label1.visible && !label2.visible, "an aborted test shows no results");
    Expect(!s.AwaitingResponse && !timer1.Running() && !timer2.Running(),
           "the abort stops both timers");
    expected.resultsShown = false;
}

// Written independently of the program: the mean of 25 integers has at
// most two decimals, (sum mod 25) x 4 hundredths.
std::string EventDriver::ExpectedResultText(const std::vector<std::int16_t> &sorted) const
{
    std::string text;
    long sum = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0)
            text += "  ";
        text += std::to_string(sorted[i]);
        sum += sorted[i];
    }
    text += "\r\n Schnitt: " + std::to_string(sum / 25);
    // A sum of 7512 is 300 with remainder 12, so 48 hundredths: "300,48". Remainder 5 gives 20 and
    // drops the zero, "300,2"; remainder 1 gives "300,04"; remainder 0 leaves out the separator.
    if (const long hundredths = sum % 25 * 4; hundredths != 0) {
        text += numbers.separator;
        text += static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10 != 0)
            text += static_cast<char>('0' + hundredths % 10);
    }
    // The 13th and 14th of the sorted values, averaged in whole numbers: 301 and 304 give 302.
    text += " Modalwert: " + std::to_string((sorted[12] + sorted[13]) / 2);
    return text;
}

// Builds the report only when a check fails, so `what` states the rule that should have held.
void EventDriver::Expect(bool condition, const char *what)
{
    if (condition)
        return;
    const TestState &s = test.State;
    char state[400];
    std::snprintf(
        state, sizeof state,
        "state: TrialIndex %d, FalseReactions %d, AwaitingResponse %d, DiscriminationMode %d\n"
        "expected: running %d, %zu results, %d false reactions, disc open %d\n"
        "Timer1 period %d active %d due %lld; Timer2 period %d active %d due %lld; now %lld\n",
        s.TrialIndex, s.FalseReactions, Flag(s.AwaitingResponse), Flag(s.DiscriminationMode),
        Flag(expected.running), expected.stored.size(), expected.falseReactions,
        Flag(expected.discOpen), timer1.Period(), Flag(timer1.Active()),
        static_cast<long long>(timer1.Due()), timer2.Period(), Flag(timer2.Active()),
        static_cast<long long>(timer2.Due()), static_cast<long long>(clock.Now));
    std::string report = std::string("check failed: ") + what + "\n" + state + "last events:\n";
    // The oldest note still kept. `trail` is a ring: with 10 slots and 13 notes written, notes 3
    // to 12 are printed, starting at slot 3.
    const long first = std::max<long>(0, trailNext - static_cast<long>(trail.size()));
    for (long i = first; i < trailNext; ++i)
        report += "  " + trail[static_cast<std::size_t>(i) % trail.size()] + "\n";
    OnFailure(report);
}

// Writes over the oldest note once the ring is full. Callers count their event first, so the
// number shown is that event's own.
void EventDriver::Note(const char *format, ...)
{
    char text[160];
    const int prefix = std::snprintf(text, sizeof text, "#%ld t=%lld %s", counts.events,
                                     static_cast<long long>(clock.Now),
                                     messageDepth > 0 ? "  [message] " : "");
    va_list args;
    va_start(args, format);
    // The prefix stays well below 160 characters, so the remaining size is positive; a longer text
    // is cut, not overrun.
    std::vsnprintf(text + prefix, sizeof text - static_cast<std::size_t>(prefix), format, args);
    va_end(args);
    trail[static_cast<std::size_t>(trailNext++) % trail.size()] = text;
}

} // namespace zappomat::robustness
