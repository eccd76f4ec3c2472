#pragma once

#include <array>
#include <cstdint>

namespace zappomat {

inline constexpr int TrialCount = 25;
inline constexpr std::int16_t MissValue = 500;
inline constexpr int ResponseWindow = 500; // ms
inline constexpr int FalseReactionLimit = 3;
inline constexpr int MinimumDelay = 1200;      // ms
inline constexpr int DelaySpan = 3000;         // ms, so delays run 1200..4200
inline constexpr float ColourThreshold = 0.5f; // a draw below it gives yellow
inline constexpr double RadiusInset = 50;      // logical units

// The running test. A default-constructed state is idle.
struct TestState {
    std::int32_t StimulusTime = 0; // tick reading taken right after the disc was drawn
    std::array<std::int16_t, TrialCount> Results{}; // ms, in trial order until sorted
    std::int16_t TrialIndex = -1;                   // -1 idle; else where the next result goes
    bool AwaitingResponse = false;
    std::int16_t FalseReactions = 0;
    bool DiscriminationMode = false;
};

} // namespace zappomat
