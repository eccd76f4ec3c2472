#include "modalmessage.h"

#include "texts.h"

#include <QEventLoop>
#include <QMessageBox>

namespace zappomat {

void ModalMessage::ShowModalMessage(const std::string &utf8)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(MessageTitle),
                    QString::fromStdString(utf8), QMessageBox::Ok, owner);
    // A message box makes itself modal.
    box.setWindowModality(Qt::NonModal);
    // The box's own event loop, in which timers keep ticking; it ends when
    // the box is dismissed, or when closing the window ends the program.
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    open = true;
    box.show();
    loop.exec();
    open = false;
}

} // namespace zappomat
