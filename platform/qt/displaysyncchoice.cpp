#include "displaysyncchoice.h"

#include "waylandpresentation.h"
#include "x11framesync.h"
#include "x11sync.h"

#include <QGuiApplication>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

namespace zappomat {

namespace {

// No display server (the offscreen platform): painting is complete already.
class NoDisplaySync : public DisplaySync {
public:
    std::optional<std::uint32_t> WaitUntilShown() override { return std::nullopt; }
};

} // namespace

std::unique_ptr<DisplaySync> MakeDisplaySync(QWidget &widget)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 != nullptr ? x11->connection() : nullptr;
        if (connection != nullptr)
            return WindowManagerReportsFrames(connection) ? MakeX11FrameSync(widget, connection)
                                                          : MakeX11RoundTrip(connection);
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        auto *display = static_cast<wl_display *>(
            QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
        if (display != nullptr)
            return MakeWaylandPresentation(widget, display);
    }
    return std::make_unique<NoDisplaySync>();
}

} // namespace zappomat
