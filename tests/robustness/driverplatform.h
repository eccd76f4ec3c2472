#pragma once

#include "bytesource.h"
#include "fakesurface.h"
#include "randomsource.h"
#include "tickcounter.h"
#include "timer.h"

#include <algorithm>
#include <cstdint>

namespace zappomat::robustness {

// Virtual time that the driver moves itself; timers never fire on their own.
class DriverClock : public TickCounter {
public:
    explicit DriverClock(std::uint32_t start) : start(start) {}

    std::uint32_t timeGetTime() override { return start + static_cast<std::uint32_t>(Now); }

    std::int64_t Now = 0; // ms since the driver began
private:
    std::uint32_t start;
};

// A timer with the real one's rules whose ticks the driver delivers when the
// platform would allow them: while running and not before they are due.
class DriverTimer : public Timer {
public:
    explicit DriverTimer(const DriverClock &clock) : clock(clock) {}

    void SetPeriod(int milliseconds) override
    {
        period = milliseconds;
        due = clock.Now + period;
    }
    void SetActive(bool on) override
    {
        active = on;
        due = clock.Now + period;
    }

    int Period() const { return period; }
    bool Active() const { return active; }
    bool Running() const { return active && period > 0; }
    std::int64_t Due() const { return due; }

    // A repeating timer that fired late does not catch up on missed ticks.
    void Fired()
    {
        due += period;
        if (due <= clock.Now)
            due = clock.Now + period;
    }

private:
    const DriverClock &clock;
    int period = 0;
    bool active = true;
    std::int64_t due = 0;
};

// Draws come from the driver's bytes, with the edge values often.
class DriverRandom : public RandomSource {
public:
    explicit DriverRandom(ByteSource &bytes) : bytes(bytes) {}

    float NextRandom() override
    {
        static constexpr float edges[] = {0.0f,      0.49999997f, 0.5f,  0.99999994f,
                                          1.0f / 16, 3.0f / 16,   0.25f, 0.75f};
        ++Draws;
        const std::uint8_t pick = bytes.Byte();
        if (pick < 16)
            return edges[pick % 8];
        // 24 random bits: exact in single precision and below 1.
        const std::uint32_t bits = static_cast<std::uint32_t>(bytes.Word()) << 8 | bytes.Byte();
        return static_cast<float>(bits) * 0x1p-24f;
    }

    long Draws = 0;

private:
    ByteSource &bytes;
};

// What the window's layout leaves on the surface after a resize to a client
// area of `width` x `height` pixels: the units are twips again, then an axis
// shorter than 1000 twips is redefined to measure 1000 units; Label2 keeps
// its 33 pixels, read in the unit of the moment.
struct WindowGeometry {
    static constexpr int TwipsPerPixel = 15;
    static constexpr int FrameWidth = 16; // pixels the frame adds
    static constexpr int FrameHeight = 39;
    static constexpr int Label2Pixels = 33;

    static void Apply(testing::FakeSurface &surface, testing::FakeLabel &label2, int width,
                      int height)
    {
        surface.windowWidth = (width + FrameWidth) * TwipsPerPixel;
        surface.windowHeight = (height + FrameHeight) * TwipsPerPixel;
        surface.width = static_cast<float>(width / PixelsPerUnit(width));
        surface.height = static_cast<float>(height / PixelsPerUnit(height));
        label2.height = static_cast<float>(Label2Pixels / PixelsPerUnit(height));
    }

private:
    // Matches the surface: an empty axis keeps a finite unit and reads 0.
    static double PixelsPerUnit(int pixels)
    {
        if (pixels * TwipsPerPixel >= 1000)
            return 1.0 / TwipsPerPixel;
        return std::max(pixels, 1) / 1000.0;
    }
};

} // namespace zappomat::robustness
