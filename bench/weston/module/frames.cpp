#include "rig.h"

#include "server.h"

namespace rig {

namespace {

// The headless backend reports a frame as presented from a timer of 16 ms
// that it arms as its repaint ends. The check below is armed after that,
// once the repaint is over, so it runs right after the report; should the
// report still be missing, it looks again every millisecond.
constexpr int PresentedAfterMs = 16;
constexpr int LookAgainMs = 1;

bool Same(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

Frames::Frames(weston_output *output, Server &server) : output(output), server(server)
{
    timer = wl_event_loop_add_timer(wl_display_get_event_loop(output->compositor->wl_display),
                                    &Frames::CheckPresented, this);
    frame.Attach(&output->frame_signal, this, &Frames::OnFrame);
    destroyed.Attach(&output->destroy_signal, this, &Frames::OnDestroyed);
}

Frames::~Frames()
{
    OnDestroyed(nullptr);
}

void Frames::OnDestroyed(void *)
{
    frame.Detach();
    destroyed.Detach();
    if (idle)
        wl_event_source_remove(idle);
    if (timer)
        wl_event_source_remove(timer);
    idle = timer = nullptr;
    inFlight = false;
    output = nullptr;
}

// The renderer has drawn the frame; it counts as shown once presented.
void Frames::OnFrame(void *)
{
    renderedNs = Nanoseconds(CLOCK_MONOTONIC);
    inFlight = true;
    shownBefore = output->frame_time;
    if (!idle)
        idle = wl_event_loop_add_idle(wl_display_get_event_loop(output->compositor->wl_display),
                                      &Frames::AfterRepaint, this);
}

void Frames::AfterRepaint(void *data)
{
    auto *self = static_cast<Frames *>(data);
    self->idle = nullptr; // the loop removes an idle source once it ran
    wl_event_source_timer_update(self->timer, PresentedAfterMs);
}

// weston_output_finish_frame() sets frame_time to the presentation's time.
// The output's next repaint comes later, so its pixels are still the
// presented frame's.
int Frames::CheckPresented(void *data)
{
    auto *self = static_cast<Frames *>(data);
    if (!self->inFlight)
        return 0;
    if (Same(self->output->frame_time, self->shownBefore)) {
        wl_event_source_timer_update(self->timer, LookAgainMs);
        return 0;
    }
    self->inFlight = false;
    self->server.Presented(self->output, ++self->sequence, self->output->frame_time,
                           self->renderedNs);
    return 0;
}

} // namespace rig
