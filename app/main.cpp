#include "closerequest.h"
#include "desktopidentity.h"
#include "displayfailure.h"
#include "form1.h"
#include "terminationsignal.h"
#include "texts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The program reads no command line. Qt would read its own options
    // (-geometry, -reverse, -style, -platform, ...) from the arguments, so
    // it gets the program's name only. QApplication keeps references to
    // both, which therefore live as long as main.
    static char fallbackName[] = "zappomat";
    int qtArgc = 1;
    char *qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};

    zappomat::DisplayFailureWatch displayFailure;
    QApplication app(qtArgc, qtArgv);
    displayFailure.Stop();
    // The program's name, which also titles its messages.
    QApplication::setApplicationName(QString::fromStdString(zappomat::MessageTitle));
    zappomat::UseDesktopIdentity();

    zappomat::Form1 form;
    // Closing the window ends the program, even while a message box is open.
    // cppcheck-suppress unreadVariable ; kept alive for its effect
    zappomat::CloseRequest closeRequest(form);
    // So does SIGTERM, at once and with exit status 0.
    // cppcheck-suppress unreadVariable ; kept alive for its effect
    zappomat::TerminationSignal termination(form);
    form.show();
    return QApplication::exec();
}
