#pragma once

#include <QSocketNotifier>

#include <memory>

class QWidget;

namespace zappomat {

// Turns the requests to end the program that a session, kill or a terminal
// send (SIGTERM, SIGHUP, SIGINT) into the window's close(), so that the
// program ends as when the window is closed, with exit status 0, in every
// state, a message box open included. The signal handler only writes to a
// pipe; the event loop, a message's own loop as well, reads it.
class TerminationSignal {
public:
    explicit TerminationSignal(QWidget &window);
    ~TerminationSignal();
    TerminationSignal(const TerminationSignal &) = delete;
    TerminationSignal &operator=(const TerminationSignal &) = delete;

private:
    QWidget &window;
    int ends[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
};

} // namespace zappomat
