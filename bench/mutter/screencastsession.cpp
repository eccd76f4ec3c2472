/*
 * Opens a mutter screencast over the D-Bus session bus and learns which PipeWire node carries it.
 * Both constructors create a session, ask it for a stream of the monitor or of an area, and hand
 * the stream's path to Start, which subscribes to the stream's signal, starts the session and
 * waits for the node id. The destructor sends Stop. A failed call during construction comes out as
 * std::runtime_error.
 */
#include "screencastsession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <stdexcept>

namespace bench {

namespace {

const QString Service = QStringLiteral("org.gnome.Mutter.ScreenCast");
constexpr int TimeoutMs = 5000;
constexpr int StreamDeadlineMs = 10000;

// Blocks for up to TimeoutMs. Any outcome but a proper reply, a timeout included, throws with
// "interface.method: message", so callers may use the returned reply unchecked.
QDBusMessage Send(const QString &path, const QString &interface, const QString &method,
                  const QVariantList &arguments = {})
{
    auto call = QDBusMessage::createMethodCall(Service, path, interface, method);
    call.setArguments(arguments);
    QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, TimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error(
            (interface + '.' + method + ": " + reply.errorMessage()).toStdString());
    return reply;
}

// value(0) gives an invalid variant for an empty argument list, so a reply without an object path
// yields an empty string and no out-of-range access.
QString FirstPath(const QDBusMessage &reply)
{
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

// Takes the stream's PipeWireStreamAdded signal, which mutter sends while
// it starts the session.
class NodeWatch : public QObject {
    Q_OBJECT
public:
    QEventLoop loop;
    std::uint32_t node = 0;
    // Tells a signal that came from a wait that ran out, whatever the id in `node` is.
    bool added = false;
public slots:
    void Added(uint id)
    {
        node = id;
        added = true;
        loop.quit();
    }
};

QString NewSession()
{
    return FirstPath(Send(QStringLiteral("/org/gnome/Mutter/ScreenCast"), Service,
                          QStringLiteral("CreateSession"), {QVariantMap{}}));
}

// Cursor mode 0: the pointer is not drawn.
QVariantMap NoPointer()
{
    // The u suffix matters: the variant then travels as an unsigned D-Bus integer, not a signed
    // one.
    return {{QStringLiteral("cursor-mode"), 0u}};
}

} // namespace

ScreenCastSession::ScreenCastSession() : session(NewSession())
{
    // "": the primary monitor.
    Start(FirstPath(Send(session, Service + QStringLiteral(".Session"),
                         QStringLiteral("RecordMonitor"), {QString(), NoPointer()})));
}

ScreenCastSession::ScreenCastSession(const Rect &area) : session(NewSession())
{
    Start(
        FirstPath(Send(session, Service + QStringLiteral(".Session"), QStringLiteral("RecordArea"),
                       {area.x, area.y, area.width, area.height, NoPointer()})));
}

void ScreenCastSession::Start(const QString &stream)
{
    const QString sessionInterface = Service + QStringLiteral(".Session");
    NodeWatch watch;
    // Must come before the Start call below: a signal sent before the subscription would be lost
    // and the wait would run to its deadline.
    if (!QDBusConnection::sessionBus().connect(Service, stream, Service + QStringLiteral(".Stream"),
                                               QStringLiteral("PipeWireStreamAdded"), &watch,
                                               SLOT(Added(uint))))
        throw std::runtime_error("cannot watch the screencast stream's signals");
    Send(session, sessionInterface, QStringLiteral("Start"));
    // quit() does nothing to a loop that is not running yet, so if the signal has been handled by
    // now, exec() would wait in vain.
    if (!watch.added) {
        // Bounds the wait. With the loop as context object, a timer still pending when `watch`
        // goes out of scope fires no more.
        QTimer::singleShot(StreamDeadlineMs, &watch.loop, &QEventLoop::quit);
        watch.loop.exec();
    }
    if (!watch.added)
        throw std::runtime_error("mutter announced no PipeWire stream for its screencast");
    node = watch.node;
}

ScreenCastSession::~ScreenCastSession()
{
    // Send throws on failure, and an exception that leaves a destructor ends the process.
    try {
        Send(session, Service + QStringLiteral(".Session"), QStringLiteral("Stop"));
    } catch (const std::exception &) {
        // mutter is going or gone: the session goes with it.
    }
}

} // namespace bench

#include "screencastsession.moc"
