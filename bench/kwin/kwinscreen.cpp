#include "kwinscreen.h"

#include "clock.h"

#include "fake-input-client.h"

#include <wayland-client.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

constexpr std::uint32_t ButtonLeft = 0x110, ButtonRight = 0x111; // Linux input codes
// QImage formats whose pixels lie in memory as B, G, R, A.
constexpr int FormatRgb32 = 4, FormatArgb32 = 5, FormatArgb32Premultiplied = 6;
// A screenshot waits for KWin's next frame, 16.7 ms at 60 Hz, and then
// the reply: a look's moment is known to about that.
constexpr double ScreenshotSpread = 25;

struct Shot {
    int width = 0, height = 0, stride = 0;
    std::vector<unsigned char> data;

    std::uint32_t Pixel(int x, int y) const
    {
        const unsigned char *p = data.data() + static_cast<std::size_t>(y) * stride
                                 + static_cast<std::size_t>(x) * 4;
        return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
};

// The area's pixels at the output's resolution, through ScreenShot2,
// which writes them into a pipe of ours.
Shot Capture(const Rect &area)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe for a screenshot");
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"),
                                                       QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                                       QStringLiteral("org.kde.KWin.ScreenShot2"),
                                                       QStringLiteral("CaptureArea"));
    QVariantMap options{{QStringLiteral("native-resolution"), true}};
    {
        // The message carries a copy of the write end; ours goes at once,
        // so that the pipe ends when KWin has written.
        const QDBusUnixFileDescriptor write(fds[1]);
        close(fds[1]);
        call << area.x << area.y << static_cast<uint>(area.width) << static_cast<uint>(area.height)
             << options << QVariant::fromValue(write);
    }
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    call = QDBusMessage(); // drops the message's copy of the write end
    Shot shot;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const auto meta = qdbus_cast<QVariantMap>(reply.arguments().at(0));
        const int format = meta.value(QStringLiteral("format")).toInt();
        if (format != FormatRgb32 && format != FormatArgb32
            && format != FormatArgb32Premultiplied) {
            close(fds[0]);
            throw std::runtime_error("KWin's screenshot has an unknown format "
                                     + std::to_string(format));
        }
        shot.width = meta.value(QStringLiteral("width")).toInt();
        shot.height = meta.value(QStringLiteral("height")).toInt();
        shot.stride = meta.value(QStringLiteral("stride")).toInt();
    }
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        shot.data.insert(shot.data.end(), chunk, chunk + n);
    }
    close(fds[0]);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error("KWin took no screenshot: " + reply.errorMessage().toStdString());
    if (shot.data.size() < static_cast<std::size_t>(shot.stride) * shot.height || shot.width < 1)
        throw std::runtime_error("KWin's screenshot came short");
    return shot;
}

} // namespace

// A Wayland connection of the bench's own with KWin's fake input.
struct KWinScreen::Input {
    wl_display *display = nullptr;
    org_kde_kwin_fake_input *fake = nullptr;

    static void OnGlobal(void *data, wl_registry *registry, std::uint32_t name,
                         const char *interface, std::uint32_t version)
    {
        auto *self = static_cast<Input *>(data);
        if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3)
            self->fake = static_cast<org_kde_kwin_fake_input *>(
                wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3));
    }
    static void OnGlobalRemove(void *, wl_registry *, std::uint32_t) {}
    static constexpr wl_registry_listener RegistryListener{OnGlobal, OnGlobalRemove};

    void Roundtrip()
    {
        if (wl_display_roundtrip(display) < 0)
            throw std::runtime_error("the Wayland connection to KWin failed");
    }
};

KWinScreen::KWinScreen() : input(std::make_unique<Input>())
{
    input->display = wl_display_connect(nullptr);
    if (!input->display)
        throw std::runtime_error("cannot connect to KWin (WAYLAND_DISPLAY)");
    wl_registry *registry = wl_display_get_registry(input->display);
    wl_registry_add_listener(registry, &Input::RegistryListener, input.get());
    input->Roundtrip();
    wl_registry_destroy(registry);
    if (!input->fake)
        throw std::runtime_error("KWin offers no org_kde_kwin_fake_input, version 3");
    org_kde_kwin_fake_input_authenticate(input->fake, "Zappomat bench",
                                         "presses as a person makes them");
    input->Roundtrip();
}

KWinScreen::~KWinScreen()
{
    if (input->fake)
        org_kde_kwin_fake_input_destroy(input->fake);
    wl_display_roundtrip(input->display);
    wl_display_disconnect(input->display);
}

void KWinScreen::Aim(const Rect &window)
{
    centreX = window.x + window.width / 2;
    centreY = window.y + window.height / 2;
    // Into the window and then within it, as a hand moves.
    for (const int dx : {-1, 0}) {
        org_kde_kwin_fake_input_pointer_motion_absolute(input->fake,
                                                        wl_fixed_from_int(centreX + dx),
                                                        wl_fixed_from_int(centreY));
        input->Roundtrip();
    }
}

// KWin takes the screenshot as it paints its next frame and answers at
// once: the pixels are the screen's as the reply comes, not before.
Look KWinScreen::Current()
{
    const Shot shot = Capture({centreX, centreY, 1, 1});
    return {Now(), shot.Pixel(0, 0), false};
}

// Each screenshot waits for a frame of its own: no nap between.
std::optional<Look> KWinScreen::Next(double)
{
    return Current();
}

void KWinScreen::Wait(double until)
{
    WaitUntil(until);
}

double KWinScreen::Click(int button, double *spread)
{
    const std::uint32_t code = button == 3 ? ButtonRight : ButtonLeft;
    const double before = Now();
    org_kde_kwin_fake_input_button(input->fake, code, WL_POINTER_BUTTON_STATE_PRESSED);
    input->Roundtrip();
    const double after = Now();
    org_kde_kwin_fake_input_button(input->fake, code, WL_POINTER_BUTTON_STATE_RELEASED);
    wl_display_flush(input->display);
    if (spread)
        *spread = after - before;
    return (before + after) / 2;
}

double KWinScreen::Tolerance() const
{
    return ScreenshotSpread;
}

bool KWinScreen::AnyNonBlack(const Rect &area)
{
    const Shot shot = Capture(area);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.Pixel(x, y))
                return true;
    return false;
}

} // namespace bench
