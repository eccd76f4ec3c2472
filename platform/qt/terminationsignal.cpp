/*
 * The constructor opens the pipe and watches its read end before it installs the handlers; the
 * destructor takes the handlers away before it closes the pipe.
 */
#include "terminationsignal.h"

#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zappomat {

namespace {

constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};

int writeEnd = -1;

// Only what is safe in a signal handler: one write, errno kept.
void OnSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QWidget &window) : window(window)
{
    // Non-blocking at both ends: a full pipe can't stall the handler, nor an empty one the read
    // loop below.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    writeEnd = ends[1];
    notifier = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
        char bytes[16];
        // Emptied first, so signals that piled up close the window once: 20 bytes take reads of 16
        // and 4, then one that fails.
        while (read(ends[0], bytes, sizeof bytes) > 0) {
        }
        this->window.close();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : Signals)
        sigaction(s, &action, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    // Without a pipe no handler was installed.
    if (!notifier)
        return;
    for (const int s : Signals)
        std::signal(s, SIG_DFL);
    notifier.reset();
    writeEnd = -1;
    close(ends[0]);
    close(ends[1]);
}

} // namespace zappomat
