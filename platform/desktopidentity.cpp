#include "desktopidentity.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

namespace zappomat {

namespace {

// The theme's PNG of the size X11 window managers are given
// (_NET_WM_ICON), from the first folder of the icon theme search path
// (~/.icons, XDG_DATA_HOME, XDG_DATA_DIRS) that holds it. hicolor is where
// the package installs it and the theme every other one falls back to.
// QIcon::fromTheme would find it too, but parses all of hicolor's
// index.theme for it: 29 M instructions and 0.6 MB of heap before the first
// frame, against 1.5 M here.
QIcon InstalledIcon(const QString &id)
{
    const QString name = QStringLiteral("/hicolor/128x128/apps/") + id + QStringLiteral(".png");
    for (const QString &folder : QIcon::themeSearchPaths()) {
        const QString file = folder + name;
        if (!QFileInfo::exists(file))
            continue;
        // Told the format, the reader decodes a PNG itself; left to detect
        // it, it would first load every image format plugin to ask them.
        QImageReader reader(file, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            return QIcon(QPixmap::fromImage(image));
    }
    return {};
}

} // namespace

void UseDesktopIdentity()
{
    const QString id = QStringLiteral(ZAPPOMAT_APP_ID);
    QGuiApplication::setDesktopFileName(id);
    QApplication::setWindowIcon(InstalledIcon(id));
}

} // namespace zappomat
