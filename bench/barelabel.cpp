// The bare window with one line of text: what Qt's fonts add to a bare
// window's start-up, for the program's figures to be read against.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Ein Text"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(792, 573);
    label.show();
    return QApplication::exec();
}
