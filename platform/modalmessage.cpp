#include "modalmessage.h"

#include "texts.h"

#include <QMessageBox>

namespace zappomat {

void ModalMessage::ShowModalMessage(const std::string &utf8)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(MessageTitle),
                    QString::fromStdString(utf8), QMessageBox::Ok, owner);
    // Application-modal: the window gets no presses while the box is open,
    // but timers keep ticking in the box's own event loop.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace zappomat
