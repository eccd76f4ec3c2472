#include "modalmessage.h"

#include "modaldialoghint.h"
#include "texts.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWindow>

namespace zappomat {

void ModalMessage::ShowModalMessage(const std::string &utf8)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(MessageTitle),
                    QString::fromStdString(utf8), QMessageBox::Ok, owner);
    // A message box makes itself modal.
    box.setWindowModality(Qt::NonModal);
    MarkModalDialog(box);
    // To a person it is modal all the same: it has the keyboard, for OK's
    // Return, Space and Escape, and it takes it back whenever the window is
    // activated, as a click on it does where no window manager sends the
    // focus to the window's modal dialog. Above the window it stays as the
    // window's dialog, and on a bare X server as the window mapped last.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &box,
                     [this, &box](QWindow *focus) {
                         if (focus != nullptr && focus == owner->windowHandle())
                             box.activateWindow();
                     });
    // The box's own event loop, in which timers keep ticking; it ends when
    // the box is dismissed, or when closing the window ends the program.
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    open = true;
    box.show();
    box.activateWindow();
    loop.exec();
    open = false;
}

} // namespace zappomat
