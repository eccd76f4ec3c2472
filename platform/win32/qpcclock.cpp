#include "qpcclock.h"

#include "win32.h"

namespace zappomat {

namespace {

std::int64_t ReadFrequency()
{
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}

} // namespace

std::int64_t Qpc::Now()
{
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

std::int64_t Qpc::Frequency()
{
    // Fixed at boot, so read once.
    static const std::int64_t frequency = ReadFrequency();
    return frequency;
}

// In two parts: counts x 1000 would overflow after some weeks at 10 MHz.
std::uint64_t Qpc::Milliseconds(std::int64_t counts)
{
    const std::int64_t f = Frequency();
    return static_cast<std::uint64_t>(counts / f * 1000 + counts % f * 1000 / f);
}

std::int64_t Qpc::CountsAt(std::uint64_t ms)
{
    const std::int64_t f = Frequency();
    const auto whole = static_cast<std::int64_t>(ms / 1000);
    const auto rest = static_cast<std::int64_t>(ms % 1000);
    // Rounded up: the count at which the milliseconds first read `ms`.
    return whole * f + (rest * f + 999) / 1000;
}

} // namespace zappomat
