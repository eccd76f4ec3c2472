#pragma once

#include "randomsource.h"

#include <cstdint>

namespace zappomat {

// Marsaglia's xorshift32 from a fixed start, so every run draws the same
// values. The top 24 bits make a float that is exact and below 1.
class RandomSequence : public RandomSource {
public:
    float NextRandom() override
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) * 0x1p-24f;
    }

private:
    std::uint32_t state = 2463534242u;
};

} // namespace zappomat
