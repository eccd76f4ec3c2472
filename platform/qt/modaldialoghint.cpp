#include "modaldialoghint.h"

#include "x11modaldialog.h"

#include <QGuiApplication>
#include <QWidget>

namespace zappomat {

void MarkModalDialog(QWidget &dialog)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    // The native window, made now and not yet mapped.
    SetX11ModalState(x11->connection(), static_cast<xcb_window_t>(dialog.winId()));
}

} // namespace zappomat
