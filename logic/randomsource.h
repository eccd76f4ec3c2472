#pragma once

namespace zappomat {

// A fixed pseudo-random sequence, uniform in [0, 1).
class RandomSource {
public:
    virtual ~RandomSource() = default;

    virtual float NextRandom() = 0;
};

} // namespace zappomat
