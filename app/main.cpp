#include "closerequest.h"
#include "desktopidentity.h"
#include "form1.h"
#include "terminationsignal.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The title of the program's messages.
    QApplication::setApplicationName(QStringLiteral("zappomat"));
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
