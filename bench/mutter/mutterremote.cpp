/*
 * Sets up a remote desktop session and a screencast session tied to it by id, starts them, and
 * waits for the PipeWire node that carries the monitor's frames. The constructor does all of this
 * in a fixed order, each step using an object path or id that an earlier one returned. Afterwards
 * the input methods are thin calls on the desktop session, and the destructor stops it. All
 * requests go through Send, which blocks and throws on failure.
 */
#include "mutterremote.h"

#include <QEventLoop>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <stdexcept>

namespace bench {

namespace {

const QString DesktopService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString CastService = QStringLiteral("org.gnome.Mutter.ScreenCast");
constexpr int TimeoutMs = 5000;
// Counted from the reply to Start, on top of the time that call itself may take.
constexpr int StreamDeadlineMs = 10000;

// Returns only proper replies; an error or a timeout after TimeoutMs throws with the interface and
// method in the text, since the same method name occurs on both services.
QDBusMessage Send(const QString &service, const QString &path, const QString &interface,
                  const QString &method, const QVariantList &arguments = {})
{
    auto call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, TimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error((interface + '.' + method + ": " + reply.errorMessage())
                                     .toStdString());
    return reply;
}

QString FirstPath(const QDBusMessage &reply)
{
    // value(0) on an empty argument list gives an invalid variant, so a reply without arguments
    // yields an empty path instead of an out-of-range access.
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

// Takes the stream's PipeWireStreamAdded signal, which mutter sends while
// it starts the session.
class NodeWatch : public QObject {
    Q_OBJECT
public:
    QEventLoop loop;
    std::uint32_t node = 0;
    // Tells a real announcement from a loop that ended by timeout; node alone would not show it.
    bool added = false;
public slots:
    void Added(uint id)
    {
        node = id;
        added = true;
        // Does nothing if the loop is not running yet, which is why the constructor tests added
        // before it calls exec.
        loop.quit();
    }
};

} // namespace

MutterRemote::MutterRemote()
{
    const QString root = QStringLiteral("/org/gnome/Mutter/");
    desktopSession = FirstPath(Send(DesktopService, root + QStringLiteral("RemoteDesktop"),
                                    DesktopService, QStringLiteral("CreateSession")));
    // The screencast session names this id when it is created; that is what links the two, so the
    // desktop session has to exist first.
    const QDBusMessage id = Send(DesktopService, desktopSession,
                                 QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("Get"),
                                 {DesktopService + QStringLiteral(".Session"),
                                  QStringLiteral("SessionId")});
    // Properties.Get wraps its result in a variant, which has to be unwrapped before the string
    // can be read.
    const QString sessionId = id.arguments().value(0).value<QDBusVariant>().variant().toString();
    castSession = FirstPath(Send(
        CastService, root + QStringLiteral("ScreenCast"), CastService,
        QStringLiteral("CreateSession"),
        {QVariantMap{{QStringLiteral("remote-desktop-session-id"), sessionId}}}));
    // "": the primary monitor; cursor mode 0: the pointer is not drawn.
    stream = FirstPath(Send(CastService, castSession, CastService + QStringLiteral(".Session"),
                            QStringLiteral("RecordMonitor"),
                            {QString(), QVariantMap{{QStringLiteral("cursor-mode"), 0u}}}));
    NodeWatch watch;
    // Subscribed before Start, because the signal is sent while the session starts and one sent
    // before the subscription would be lost.
    if (!QDBusConnection::sessionBus().connect(CastService, stream,
                                               CastService + QStringLiteral(".Stream"),
                                               QStringLiteral("PipeWireStreamAdded"), &watch,
                                               SLOT(Added(uint))))
        throw std::runtime_error("cannot watch the screencast stream's signals");
    // Only the desktop session is started; the linked screencast starts with it.
    Send(DesktopService, desktopSession, DesktopService + QStringLiteral(".Session"),
         QStringLiteral("Start"));
    if (!watch.added) {
        // The timer ends the loop as the signal does, so the test after it decides which of them
        // came. With the loop as its context object, a timer still pending when watch goes out of
        // scope never fires.
        QTimer::singleShot(StreamDeadlineMs, &watch.loop, &QEventLoop::quit);
        watch.loop.exec();
    }
    if (!watch.added)
        throw std::runtime_error("mutter announced no PipeWire stream for its screencast");
    node = watch.node;
}

MutterRemote::~MutterRemote()
{
    // An exception leaving a destructor would end the program, so a failed Stop is swallowed.
    try {
        Send(DesktopService, desktopSession, DesktopService + QStringLiteral(".Session"),
             QStringLiteral("Stop"));
    } catch (const std::exception &) {
        // mutter is going or gone: the session goes with it.
    }
}

void MutterRemote::Call(const QString &method, const QVariantList &arguments)
{
    Send(DesktopService, desktopSession, DesktopService + QStringLiteral(".Session"),
                method, arguments);
}

void MutterRemote::MoveTo(double x, double y)
{
    // The stream's object path goes along because the position is relative to that stream.
    Call(QStringLiteral("NotifyPointerMotionAbsolute"), {stream, x, y});
}

void MutterRemote::Button(int code, bool pressed)
{
    Call(QStringLiteral("NotifyPointerButton"), {code, pressed});
}

void MutterRemote::Key(std::uint32_t keysym, bool pressed)
{
    Call(QStringLiteral("NotifyKeyboardKeysym"), {keysym, pressed});
}

} // namespace bench

#include "mutterremote.moc"
