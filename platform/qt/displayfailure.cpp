/*
 * Stands in as Qt's message handler from the watch's construction to Stop, holding messages in
 * order. They go to the handler before it on Stop or ahead of another fatal message; the
 * no-display failure drops them and exits. That handler and the held list are shared by the whole
 * process, so only one watch may run at a time.
 */
#include "displayfailure.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zappomat {

namespace {

struct HeldMessage {
    QtMsgType type;
    // File, function and category names are static strings in Qt's macros.
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString message;
};

QtMessageHandler previous = nullptr;
std::vector<HeldMessage> held;

void PassOnHeld()
{
    for (const HeldMessage &m : held)
        previous(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.message);
    held.clear();
}

void Watch(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (IsNoDisplay(type, message)) {
        std::fprintf(stderr, "%s\n", NoDisplayText);
        // Inside Qt's start-up nothing is worth tearing down.
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        // Qt aborts once the handler of a fatal message returns, so Stop would come too late for
        // the held ones.
        PassOnHeld();
        previous(type, context, message);
        return;
    }
    held.push_back({type, context.file, context.line, context.function, context.category, message});
}

} // namespace

bool IsNoDisplay(QtMsgType type, const QString &message)
{
    return type == QtFatalMsg
           && message.startsWith(QLatin1String("This application failed to start because no Qt "
                                               "platform plugin could be initialized."));
}

DisplayFailureWatch::DisplayFailureWatch()
{
    previous = qInstallMessageHandler(Watch);
}

DisplayFailureWatch::~DisplayFailureWatch()
{
    Stop();
}

void DisplayFailureWatch::Stop()
{
    if (!running)
        return;
    running = false;
    // Restored first, so that a message logged during the passing on does not grow the list being
    // walked.
    qInstallMessageHandler(previous);
    PassOnHeld();
}

} // namespace zappomat
