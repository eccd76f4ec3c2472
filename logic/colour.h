#pragma once

#include <cstdint>

namespace zappomat {

// A 24-bit colour as 0xRRGGBB.
using Rgb = std::uint32_t;

inline constexpr Rgb Black = 0x000000;
inline constexpr Rgb White = 0xFFFFFF;
inline constexpr Rgb Red = 0xFF0000;
inline constexpr Rgb Yellow = 0xFFFF00;

} // namespace zappomat
