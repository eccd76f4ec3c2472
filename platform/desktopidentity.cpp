#include "desktopidentity.h"

#include <QApplication>
#include <QIcon>

namespace zappomat {

void UseDesktopIdentity()
{
    const QString id = QStringLiteral(ZAPPOMAT_APP_ID);
    QGuiApplication::setDesktopFileName(id);
    QApplication::setWindowIcon(QIcon::fromTheme(id));
}

} // namespace zappomat
