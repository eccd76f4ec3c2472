#pragma once

#include "tickcounter.h"

#include <cstdint>

namespace zappomat {

// Milliseconds of the monotonic clock, as an unsigned count that wraps at 2^32.
std::uint32_t timeGetTime();

class SystemTickCounter : public TickCounter {
public:
    std::uint32_t timeGetTime() override { return zappomat::timeGetTime(); }
};

} // namespace zappomat
