#include "mutterscreen.h"

#include "animation.h"
#include "clock.h"
#include "mutterhost.h"
#include "screencast.h"
#include "screencastsession.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <poll.h>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

// mutter's event times are whole µs.
constexpr double EventTimeSpreadMs = 0.001;
// How far two buffers of consecutive paints may lie beyond one refresh
// apart, and how late after a dropped paint mutter may still send the next.
constexpr double ConsecutiveSlackMs = 2;
constexpr double DroppedPaintSlackMs = 5;
constexpr double FrameDeadlineMs = 20000;
// A stream that connected after mutter painted its first frame waits for
// the screen's next change: a redraw gives it one.
constexpr double RedrawAfterMs = 500;

// A copy of one frame's pixels.
struct Image {
    int width = 0, height = 0, stride = 0;
    bool rgbOrder = false;
    std::vector<std::uint8_t> bytes;

    void Take(const FrameView &f)
    {
        width = f.width;
        height = f.height;
        stride = f.stride;
        rgbOrder = f.rgbOrder;
        bytes.assign(f.data, f.data + static_cast<std::ptrdiff_t>(f.stride) * f.height);
    }

    std::uint32_t Pixel(int x, int y) const
    {
        FrameView v{0};
        v.width = width;
        v.height = height;
        v.stride = stride;
        v.rgbOrder = rgbOrder;
        v.data = bytes.data();
        return v.Pixel(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
    }

    bool SameAs(const Image &o) const
    {
        if (width != o.width || height != o.height || rgbOrder != o.rgbOrder)
            return false;
        for (int y = 0; y < height; ++y)
            if (std::memcmp(bytes.data() + static_cast<std::ptrdiff_t>(y) * stride,
                            o.bytes.data() + static_cast<std::ptrdiff_t>(y) * o.stride,
                            static_cast<std::size_t>(width) * 4)
                != 0)
                return false;
        return true;
    }
};

} // namespace

struct MutterScreen::Cast {
    // One stream at a time: the whole monitor to find windows and start-ups,
    // the disc's centre alone during a run. mutter paints every buffer anew;
    // one of the whole monitor takes it so long after each paint that it
    // drops about every other paint while the output repaints, one pixel
    // does not.
    std::unique_ptr<ScreenCastSession> session;
    std::unique_ptr<ScreenCast> cast;
    Rect area; // what the stream shows; empty: the whole monitor
    Image newest, desktop;
    double lastPts = 0;
    std::deque<Look> frames; // taken, not yet looked at
    Look current{0, 0, true};
    std::vector<double> receipt;

    bool watching = false;
    double paintedSince = 0;
    std::optional<double> painted;

    bool repaint = false;
    std::unique_ptr<Animation> animation;

    void Open(const Rect &shown)
    {
        cast.reset();
        session.reset();
        area = shown;
        session = area.width > 0 ? std::make_unique<ScreenCastSession>(area)
                                 : std::make_unique<ScreenCastSession>();
        newest = Image{};
        lastPts = 0;
        cast = std::make_unique<ScreenCast>(session->Node(),
                                            [this](const FrameView &f) { OnFrame(f); });
        for (const double deadline = Now() + FrameDeadlineMs; newest.bytes.empty();) {
            if (Now() > deadline)
                throw std::runtime_error("mutter's screencast sent no frame in 20 s");
            Pump(std::min(deadline, Now() + RedrawAfterMs));
            if (newest.bytes.empty())
                MutterRedraw();
        }
        frames.clear();
    }

    void OnFrame(const FrameView &f)
    {
        receipt.push_back(Now() - f.pts);
        newest.Take(f);
        const StreamFormat *format = cast->Format();
        const double refresh = format && format->maxFramerate > 0 ? 1000 / format->maxFramerate : 0;
        const double gap = f.pts - lastPts;
        const bool exact = lastPts == 0 || refresh == 0 || gap < refresh + ConsecutiveSlackMs
                           || gap > 2 * refresh + DroppedPaintSlackMs;
        lastPts = f.pts;
        frames.push_back({f.pts, newest.Pixel(newest.width / 2, newest.height / 2), exact});
        if (watching && !painted && f.pts >= paintedSince && !newest.SameAs(desktop))
            painted = f.pts;
    }

    // Takes what arrives until `until`, or until something does.
    void Pump(double until)
    {
        const double left = std::max(0.0, until - Now());
        const timespec t{static_cast<time_t>(left / 1000),
                         static_cast<long>(std::fmod(left, 1000.0) * 1e6)};
        pollfd p[2] = {{cast->Fd(), POLLIN, 0}, {animation ? animation->Fd() : -1, POLLIN, 0}};
        ppoll(p, animation ? 2 : 1, &t, nullptr);
        if (animation)
            animation->Dispatch();
        cast->Dispatch();
    }
};

MutterScreen::MutterScreen(bool repaint) : c(std::make_unique<Cast>())
{
    c->repaint = repaint;
    c->Open({});
    c->desktop = c->newest;
}

MutterScreen::~MutterScreen() = default;

void MutterScreen::Aim(const Rect &window)
{
    // The pointer rests in the window's top right corner, far from the disc:
    // there a press starts a test from the results screen as well.
    MutterMovePointer(window.x + window.width - 16, window.y + 16);
    if (c->repaint && !c->animation)
        c->animation = std::make_unique<Animation>();
    c->Open({window.x + window.width / 2, window.y + window.height / 2, 1, 1});
    c->current = {c->lastPts, c->newest.Pixel(0, 0), true};
}

void MutterScreen::Refresh()
{
    c->Pump(Now());
    if (!c->frames.empty())
        c->current = c->frames.back();
    c->frames.clear();
}

Look MutterScreen::Current()
{
    return c->current;
}

std::optional<Look> MutterScreen::Next(double deadline)
{
    for (;;) {
        if (!c->frames.empty()) {
            c->current = c->frames.front();
            c->frames.pop_front();
            return c->current;
        }
        if (Now() >= deadline)
            return std::nullopt;
        c->Pump(deadline);
    }
}

void MutterScreen::Wait(double until)
{
    for (;;) {
        const double left = until - Now();
        if (left <= 0)
            return;
        if (left > 0.3)
            c->Pump(until - 0.2);
    }
}

double MutterScreen::Click(int button, double *spread)
{
    const double pressed = MutterPressButton(button, true);
    MutterPressButton(button, false);
    if (spread)
        *spread = EventTimeSpreadMs;
    return pressed;
}

std::optional<Rect> MutterScreen::BlackArea(const Rect &within)
{
    if (c->area.width > 0)
        c->Open({});
    c->Pump(Now());
    const Image &f = c->newest;
    const int left = std::clamp(within.x, 0, f.width), top = std::clamp(within.y, 0, f.height);
    const int right = std::clamp(within.x + within.width, left, f.width);
    const int bottom = std::clamp(within.y + within.height, top, f.height);
    // Rows mostly black bound the area; a title bar's text does not fill one.
    std::vector<int> rows;
    for (int y = top; y < bottom; ++y) {
        int black = 0;
        for (int x = left; x < right; ++x)
            black += f.Pixel(x, y) == 0 ? 1 : 0;
        if (2 * black > right - left)
            rows.push_back(y);
    }
    if (rows.empty())
        return std::nullopt;
    const int middle = rows[rows.size() / 2];
    int first = right, last = left - 1;
    for (int x = left; x < right; ++x)
        if (f.Pixel(x, middle) == 0) {
            first = std::min(first, x);
            last = x;
        }
    return Rect{first, rows.front(), last - first + 1, rows.back() - rows.front() + 1};
}

void MutterScreen::Watch()
{
    // The animation's window is no part of that desktop; start-ups run with
    // the output idle.
    c->animation.reset();
    if (c->area.width > 0)
        c->Open({});
    for (const double deadline = Now() + FrameDeadlineMs; !c->newest.SameAs(c->desktop);) {
        if (Now() > deadline)
            throw std::runtime_error("mutter's screen did not return to the empty desktop in 20 s");
        c->Pump(deadline);
    }
    c->painted.reset();
    c->watching = true;
}

std::optional<double> MutterScreen::FirstPainted(double since, double deadline)
{
    c->paintedSince = since;
    while (!c->painted && Now() < deadline)
        c->Pump(deadline);
    c->watching = false;
    c->frames.clear();
    return c->painted;
}

const std::vector<double> &MutterScreen::Receipt() const
{
    return c->receipt;
}

} // namespace bench
