#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace bench {

// One frame of a screencast, valid only inside the callback that gets it.
struct FrameView {
    double pts; // the compositor's time for the frame, CLOCK_MONOTONIC ms
    int width = 0, height = 0, stride = 0;
    bool rgbOrder = false; // bytes R, G, B, x; otherwise B, G, R, x
    const std::uint8_t *data = nullptr;

    std::uint32_t Pixel(int x, int y) const
    {
        const std::uint8_t *p = data + static_cast<std::ptrdiff_t>(y) * stride
                                + static_cast<std::ptrdiff_t>(x) * 4;
        const std::uint32_t red = p[rgbOrder ? 0 : 2], green = p[1], blue = p[rgbOrder ? 2 : 0];
        return red << 16 | green << 8 | blue;
    }
};

// What a screencast stream negotiated.
struct StreamFormat {
    int width = 0, height = 0;
    // The producer's cap on its frame rate (frames per second); 0: none.
    double maxFramerate = 0;
};

// A PipeWire consumer of one video node (mutter's screencast stream), in
// shared memory, on a loop of its own that the caller drives: poll Fd()
// and call Dispatch(). Every buffer the producer sends reaches onFrame in
// order.
class ScreenCast {
public:
    ScreenCast(std::uint32_t node, std::function<void(const FrameView &)> onFrame);
    ~ScreenCast();
    ScreenCast(const ScreenCast &) = delete;
    ScreenCast &operator=(const ScreenCast &) = delete;

    int Fd() const;
    // Handles what has arrived, without waiting; throws if the stream failed.
    void Dispatch();
    // Nothing until the stream has agreed on a format.
    const StreamFormat *Format() const;

private:
    struct PipeWire;
    std::unique_ptr<PipeWire> p;
};

} // namespace bench
