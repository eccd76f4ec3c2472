#include "desktopidentity.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <png.h>

#include <utility>

namespace zappomat {

namespace {

// libpng's own reader. QImageReader would first read the metadata of every
// image format plugin (SVG, JPEG, GIF, ...) to learn whether one claims
// PNG: 0.3 M instructions and 0.07 MB more before the first frame.
QImage ReadPng(const QString &file)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, QFile::encodeName(file).constData()) == 0)
        return {};
    png.format = PNG_FORMAT_RGBA;
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height),
                 QImage::Format_RGBA8888);
    if (image.isNull()
        || png_image_finish_read(&png, nullptr, image.bits(),
                                 static_cast<png_int_32>(image.bytesPerLine()), nullptr)
               == 0) {
        png_image_free(&png);
        return {};
    }
    return image;
}

// The theme's PNG of the size X11 window managers are given
// (_NET_WM_ICON), from the first folder of the icon theme search path
// (~/.icons, XDG_DATA_HOME, XDG_DATA_DIRS) that holds it. hicolor is where
// the package installs it and the theme every other one falls back to.
// QIcon::fromTheme would find it too, but parses all of hicolor's
// index.theme for it: 29 M instructions and 0.6 MB of heap before the first
// frame, against 1.1 M here.
QIcon InstalledIcon(const QString &id)
{
    const QString name = QStringLiteral("/hicolor/128x128/apps/") + id + QStringLiteral(".png");
    for (const QString &folder : QIcon::themeSearchPaths()) {
        const QString file = folder + name;
        if (!QFileInfo::exists(file))
            continue;
        if (QImage image = ReadPng(file); !image.isNull())
            return {QPixmap::fromImage(std::move(image))};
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
