#include "displaysyncchoice.h"

#include "waylandpresentation.h"
#include "x11framesync.h"
#include "x11sync.h"
#include "xwayland.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

#include <algorithm>
#include <cmath>

namespace zappomat {

namespace {

// No display server (the offscreen platform): painting is complete already.
class NoDisplaySync : public DisplaySync {
public:
    std::optional<std::uint32_t> WaitUntilShown() override { return std::nullopt; }
};

// Xwayland hands a repaint to the compositor at the compositor's next
// frame, which shows it then or, as weston does, a frame later; measured,
// the disc came up to 20 ms after the round trip under sway, 28 under
// mutter and 55 under weston at 58 Hz. Four frames, and no less than
// 100 ms, leave room for a loaded machine. Its frame reports are no help:
// mutter answers with a frame it composited before Xwayland handed it the
// new pixels, and holding Xwayland's commits for the frame counter cost a
// frame more (results 17.7 ms too long, against 10.8 with the round trip).
unsigned XwaylandShownWithin(const QWidget &widget)
{
    const QScreen *screen = widget.screen() != nullptr ? widget.screen()
                                                       : QGuiApplication::primaryScreen();
    const qreal hertz = screen != nullptr ? screen->refreshRate() : 0;
    const qreal frames = hertz >= 1 ? 4000 / hertz : 0;
    return static_cast<unsigned>(std::ceil(std::max<qreal>(100, frames)));
}

} // namespace

std::unique_ptr<DisplaySync> MakeDisplaySync(QWidget &widget)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 != nullptr ? x11->connection() : nullptr;
        if (connection != nullptr && OnXwayland(connection))
            return MakeX11RoundTrip(connection, XwaylandShownWithin(widget));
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
