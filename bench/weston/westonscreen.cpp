/*
 * Turns the rig module's frames into Looks for the bench, and drives its pointer. Aim or Watch
 * picks the region and sets wholeOutput; frames then queue in the client, and Take turns each into
 * a centre colour, or into 1 or 0 for painted or black. Next hands them out one by one, while
 * Refresh and Aim keep only the last. Watch must come before FirstPainted, which ends the watch.
 */
#include "westonscreen.h"

#include "clock.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

constexpr double WatchDeadlineMs = 5000;

std::string Region(const Rect &r)
{
    return std::to_string(r.x) + ' ' + std::to_string(r.y) + ' ' + std::to_string(r.width) + ' '
           + std::to_string(r.height);
}

// Empty fields between separators are kept, so the later fields of a window's line hold their
// places even when one before them is empty.
std::vector<std::string> Split(const std::string &line, char separator)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, separator);)
        fields.push_back(f);
    return fields;
}

} // namespace

WestonScreen::WestonScreen(bool repaint) : pointer(repaint, [this](int x, int y) { Move(x, y); })
{
    const std::vector<std::string> o = rig.Ask("output");
    if (o.size() < 5)
        throw std::runtime_error("the rig module reports no output");
    output = {std::stoi(o[1]), std::stoi(o[2]), std::stoi(o[3]), std::stoi(o[4])};
}

void WestonScreen::Move(int x, int y)
{
    rig.Post("move " + std::to_string(x) + ' ' + std::to_string(y));
}

std::optional<Look> WestonScreen::Take()
{
    if (rig.frames.empty())
        return std::nullopt;
    const RigClient::Frame f = std::move(rig.frames.front());
    rig.frames.pop_front();
    // A frame that lay unread would add the bench's own delay, and a look has no presentation, so
    // neither counts.
    if (f.presented && f.awaited)
        receipt.push_back(f.received - f.time);
    if (!wholeOutput)
        return Look{f.time, f.Pixel(f.width / 2, f.height / 2), f.presented};
    // The pointer waits in the far corner; its image is no window's painting.
    const int reach = CursorReach * f.width / std::max(1, output.width);
    // reach is scaled to the frame: one 3840 wide on an output 1920 wide doubles it. Only the
    // square of that side in the bottom right corner is left out.
    bool painted = false;
    for (int y = 0; y < f.height && !painted; ++y)
        for (int x = 0; x < f.width && !painted; ++x)
            painted = f.Pixel(x, y) != 0 && (x < f.width - reach || y < f.height - reach);
    return Look{f.time, painted ? 1u : 0u, f.presented};
}

void WestonScreen::Aim(const Rect &window)
{
    pointer.Rest(window);
    wholeOutput = false;
    rig.frames.clear();
    // The region is one pixel: for x = 100 and width = 50 it is column 125, and Take's centre is
    // then Pixel(0, 0).
    rig.Ask("watch " + Region({window.x + window.width / 2, window.y + window.height / 2, 1, 1}));
    const double deadline = Now() + WatchDeadlineMs;
    while (rig.frames.empty()) {
        if (Now() > deadline)
            throw std::runtime_error("weston showed no frame of the window in 5 s");
        rig.Pump(deadline);
    }
    while (const auto look = Take())
        current = *look;
}

void WestonScreen::Refresh()
{
    rig.Pump(Now());
    while (const auto look = Take())
        current = *look;
}

Look WestonScreen::Current()
{
    return current;
}

std::optional<Look> WestonScreen::Next(double deadline)
{
    for (;;) {
        // Queued frames go out before the deadline is tested, so one that has already come is
        // returned even when asked for late.
        if (const auto look = Take()) {
            current = *look;
            return look;
        }
        if (Now() >= deadline)
            return std::nullopt;
        pointer.NudgeIfDue();
        rig.Pump(pointer.WakeBy(deadline));
    }
}

void WestonScreen::Wait(double until)
{
    pointer.Wait(until, [this](double by) { rig.Pump(by); });
}

double WestonScreen::Click(int button, double *spread)
{
    const std::string code = std::to_string(LinuxButton(button));
    // The press waits for its reply, which carries the event's time in nanoseconds; the release is
    // only posted, as its time is not used.
    const std::vector<std::string> taken = rig.Ask("button " + code + " 1");
    rig.Post("button " + code + " 0");
    if (taken.size() < 2)
        throw std::runtime_error("the rig module gave no time for a press");
    // The time is the module's own stamp, not the middle of an interval, hence no spread.
    if (spread)
        *spread = 0;
    return static_cast<double>(std::stoll(taken[1])) * 1e-6;
}

std::optional<Rect> WestonScreen::WindowOf(pid_t pid)
{
    std::vector<std::string> lines;
    rig.Ask("windows", &lines);
    std::optional<Rect> largest;
    for (const std::string &line : lines) {
        const std::vector<std::string> fields = Split(line, '\t');
        if (fields.size() < 4 || std::stoi(fields[1]) != pid)
            continue;
        const std::vector<std::string> area = Split(fields[3], ' ');
        if (area.size() != 4)
            continue;
        const Rect r{std::stoi(area[0]), std::stoi(area[1]), std::stoi(area[2]),
                     std::stoi(area[3])};
        // The area decides: 800 x 600 beats 300 x 200, and on a tie the first stays.
        if (!largest || r.width * r.height > largest->width * largest->height)
            largest = r;
    }
    return largest;
}

// A window that just went may still be on the screen: the watch starts
// once the output shows all black.
void WestonScreen::Watch()
{
    Move(output.x + output.width - 1, output.y + output.height - 1);
    wholeOutput = true;
    rig.frames.clear();
    rig.Ask("watch " + Region(output));
    const double deadline = Now() + WatchDeadlineMs;
    for (bool black = false; !black;) {
        if (Now() > deadline)
            throw std::runtime_error("the output did not clear within 5 s");
        rig.Pump(deadline);
        // The queue is emptied even after a black look, so FirstPainted starts with none left
        // over.
        while (const auto look = Take())
            black = black || look->pixel == 0;
    }
}

std::optional<double> WestonScreen::FirstPainted(double since, double deadline)
{
    std::optional<double> painted;
    while (!painted && Now() < deadline) {
        rig.Pump(deadline);
        while (const auto look = Take())
            if (!painted && look->pixel && look->presented && look->time >= since)
                painted = look->time;
    }
    // Ask can queue more frames while it waits for the reply, so the queue is cleared after it. A
    // timeout passes through here too.
    rig.Ask("watch 0 0 0 0");
    rig.frames.clear();
    wholeOutput = false;
    return painted;
}

} // namespace bench
