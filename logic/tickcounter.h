#pragma once

#include <cstdint>

namespace zappomat {

// Milliseconds since an arbitrary start, wrapping at 2^32.
class TickCounter {
public:
    virtual ~TickCounter() = default;

    virtual std::uint32_t timeGetTime() = 0;
};

} // namespace zappomat
