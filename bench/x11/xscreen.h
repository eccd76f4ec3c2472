#pragma once

#include "screen.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// Xlib stays out of this header: its macros clash with Qt's names.
struct _XDisplay;

namespace bench {

// A shared-memory image of part of the root window: reading it costs one
// round trip and no copy through the socket.
class ShmGrab {
public:
    ShmGrab(_XDisplay *display, int width, int height);
    ~ShmGrab();
    ShmGrab(const ShmGrab &) = delete;
    ShmGrab &operator=(const ShmGrab &) = delete;

    // Reads the area at (x, y) of the grab's size; false if the server refused.
    bool Read(int x, int y);
    std::uint32_t Pixel(int x, int y) const; // 0x00RRGGBB
    bool AnyNonBlack() const;
    int Width() const { return width; }
    int Height() const { return height; }

private:
    struct Segment;
    _XDisplay *display;
    int width, height;
    std::unique_ptr<Segment> segment;
};

// The robot's eyes and hand on the X display: it reads pixels of the
// screen and presses mouse buttons through XTest, as a person's input.
class XScreen : public Screen {
public:
    explicit XScreen(const std::string &name);
    ~XScreen() override;
    XScreen(const XScreen &) = delete;
    XScreen &operator=(const XScreen &) = delete;

    _XDisplay *Handle() const { return display; }

    // The viewable top-level window of process `pid`, or the client window
    // in a window manager's frame; 0 if there is none.
    unsigned long WindowOf(pid_t pid);
    // The first viewable top-level window, or 0: with no window manager,
    // the one a nested compositor shows its output in.
    unsigned long TopLevel();
    // The window's area in root coordinates.
    Rect Geometry(unsigned long window);

    // The pixel at (x, y) of the screen, 0x00RRGGBB.
    std::uint32_t Pixel(int x, int y);

    void MovePointer(int x, int y);

    // Looks at the disc's centre every 0.1 ms or so; the pointer rests there.
    void Aim(const Rect &window) override;
    void Refresh() override {}
    Look Current() override;
    std::optional<Look> Next(double deadline) override;
    void Wait(double until) override;
    // The server took the press halfway between sending it and the reply
    // to a request sent right after it.
    double Click(int button, double *spread) override;

    // How long a press made here takes to reach a plain Xlib client of
    // this server: the part of every press's delivery that lies outside
    // the program. Uses a small window of its own at the screen's corner.
    std::vector<double> PressDelivery(int presses);

private:
    bool OfProcess(unsigned long window, pid_t pid);
    bool Viewable(unsigned long window);

    _XDisplay *display = nullptr;
    unsigned long root = 0;
    unsigned long pidAtom = 0;
    std::unique_ptr<ShmGrab> probe;
    int centreX = 0, centreY = 0;
};

} // namespace bench
