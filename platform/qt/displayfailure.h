#pragma once

#include <QtGlobal>

class QString;

namespace zappomat {

// What a user reads when no display can be opened.
inline constexpr const char *NoDisplayText =
    "zappomat: Keine grafische Anzeige erreichbar. Bitte DISPLAY oder WAYLAND_DISPLAY prüfen "
    "(und QT_QPA_PLATFORM, falls gesetzt).";

// Qt's fatal message when no platform plugin could open a display.
bool IsNoDisplay(QtMsgType type, const QString &message);

// Without a display Qt aborts with a core dump and blames the installation.
// While this watch runs, as the application object is made, that failure
// prints NoDisplayText instead and ends the program with exit status 1.
// Qt's notes meanwhile are held back, as they only lead up to that
// failure; on any other outcome they are passed on as they came.
class DisplayFailureWatch {
public:
    DisplayFailureWatch();
    ~DisplayFailureWatch();
    DisplayFailureWatch(const DisplayFailureWatch &) = delete;
    DisplayFailureWatch &operator=(const DisplayFailureWatch &) = delete;

    void Stop();

private:
    bool running = true;
};

} // namespace zappomat
