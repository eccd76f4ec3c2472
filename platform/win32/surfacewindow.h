#pragma once

#include "backingimage.h"
#include "displaysync.h"
#include "drawingsurface.h"
#include "habitualpresses.h"
#include "timerthread.h"

#include "win32.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace zappomat {

// The program's top-level window and its drawing surface. Drawings go to
// a backing DIB section at the screen's pixels, as large as the window
// has been (within its screen); WM_PAINT only copies from it, so what was
// drawn survives covering, minimising and resizing.
//
// Logical units start as twips on both axes (15 a pixel at 96 dpi, fewer
// at more); writing SurfaceWidth or SurfaceHeight redefines that axis's
// unit so the client area measures the value written; every resize
// returns both axes to twips.
class SurfaceWindow : public DrawingSurface {
public:
    SurfaceWindow(const std::string &caption, SIZE clientTwips);
    ~SurfaceWindow() override;
    SurfaceWindow(const SurfaceWindow &) = delete;
    SurfaceWindow &operator=(const SurfaceWindow &) = delete;

    HWND Handle() const { return window; }
    UINT Dpi() const { return dpi; }
    void Show();

    int WindowWidth() const override;
    int WindowHeight() const override;

    void SetBackgroundColour(Rgb colour);

    void ClearSurface() override;
    void DrawLine(double x1, double y1, double x2, double y2, Rgb colour) override;
    void DrawDisc(double cx, double cy, double radius) override;

    const HabitualPresses &Presses() const { return presses; }
    // The thread that keeps this window's timers and posts their ticks to it.
    TimerThread &Timers() { return timers; }

    // The window moved to a screen of another DPI: fonts to make anew.
    std::function<void(double scale)> OnDpiChange;
    std::function<void()> OnClose;

private:
    int PixelWidth() const override { return client.cx; }
    int PixelHeight() const override { return client.cy; }
    template <class Owner> friend LRESULT CALLBACK Dispatch(HWND, UINT, WPARAM, LPARAM);
    void Attach(HWND created) { window = created; }
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void Paint();
    void Resized();
    void DpiChanged(UINT newDpi, const RECT &suggested);
    void Press(std::int16_t button);
    bool EnsureImage(double scale = 1);
    void Repaint(const RECT &area);
    void Include(RECT area);
    HGDIOBJ Pen(Rgb colour, bool flat) const;
    SIZE ClientSize() const;
    void ReadClientSize();

    TimerThread timers;
    HWND window = nullptr;
    UINT dpi = 96;
    SIZE designTwips;
    SIZE client{0, 0};
    BackingImage image;
    // What was drawn since the last clear, in pixels: all that a clear has
    // to erase and repaint.
    RECT drawn{0, 0, 0, 0};
    Rgb background = 0;
    std::unique_ptr<DisplaySync> display;
    HabitualPresses presses{Clock()};
    // The last clear's end, on the message clock and the tick counter's: a
    // press that waited in the queue through the clear's wait was made by
    // then.
    struct ClearShown {
        std::uint32_t messageTime;
        std::uint32_t ticks;
    };
    std::optional<ClearShown> clearShown;
};

} // namespace zappomat
