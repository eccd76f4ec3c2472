// A bare Qt window of the program's client size: what start-up time and
// memory are compared with.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(792, 573);
    window.show();
    return QApplication::exec();
}
