#include "desktopidentity.h"
#include "displayfailure.h"
#include "fontconfigpreload.h"
#include "form1.h"
#include "terminationsignal.h"
#include "texts.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    // The program reads no command line. Qt would read its own options
    // (-geometry, -reverse, -style, -platform, ...) from the arguments, so
    // it gets the program's name only. QApplication keeps references to
    // both, which therefore live as long as main.
    static char fallbackName[] = "zappomat";
    int qtArgc = 1;
    char *qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};

    // Read while the display is opened and the window made.
    zappomat::FontConfigPreload fonts;
    zappomat::DisplayFailureWatch displayFailure;
    QApplication app(qtArgc, qtArgv);
    displayFailure.Stop();
    // The program's name, which also titles its messages.
    QApplication::setApplicationName(QString::fromStdString(zappomat::MessageTitle));
    zappomat::UseDesktopIdentity();

    zappomat::Form1 form;
    // SIGTERM ends the program as closing the window does, at once and
    // with exit status 0.
    // cppcheck-suppress unreadVariable ; kept alive for its effect
    zappomat::TerminationSignal termination(form);
    form.show();
    // Before the first paint lays out the first text.
    fonts.Wait();
    const int status = QApplication::exec();
    // The loop has ended, and the program stores nothing: all that is left
    // is teardown, which the system does as well, so the program ends here
    // with the loop's status once its output is written out. Qt 6.4's
    // Wayland plugin can hang in that teardown for good, the window already
    // gone: when its event thread is stopped before it took up a read that
    // the main thread had prepared, that read is never cancelled, its other
    // event thread waits for it in wl_display_read_events, and the
    // application's destructor waits for that thread.
    std::fflush(nullptr);
    std::_Exit(status);
}
