#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace zappomat {

// How far CLOCK_MONOTONIC is ahead of `clock` now, in nanoseconds: both
// clocks read bracketed, the monotonic one before and after the other, and
// of a few such readings the tightest taken. Nothing where `clock` cannot
// be read.
std::optional<std::int64_t> MonotonicOffset(clockid_t clock);

// The moment `when` moved by `offset` nanoseconds; for moments after the
// target clock's zero (the boot, for CLOCK_MONOTONIC), as every repaint is.
timespec Shifted(const timespec &when, std::int64_t offset);

} // namespace zappomat
