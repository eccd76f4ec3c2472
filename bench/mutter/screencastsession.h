#pragma once

#include "screen.h"

#include <QString>

#include <cstdint>

namespace bench {

// A screencast of mutter's monitor (org.gnome.Mutter.ScreenCast,
// RecordMonitor), or of an area of it (RecordArea), the pointer left out,
// for as long as this lives.
class ScreenCastSession {
public:
    ScreenCastSession();
    explicit ScreenCastSession(const Rect &area);
    ~ScreenCastSession();
    ScreenCastSession(const ScreenCastSession &) = delete;
    ScreenCastSession &operator=(const ScreenCastSession &) = delete;

    // The PipeWire node of the monitor's stream.
    std::uint32_t Node() const { return node; }

private:
    void Start(const QString &stream);

    QString session;
    std::uint32_t node = 0;
};

} // namespace bench
