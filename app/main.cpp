#include "form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The title of the program's messages.
    QApplication::setApplicationName(QStringLiteral("zappomat"));

    zappomat::Form1 form;
    form.show();
    return QApplication::exec();
}
