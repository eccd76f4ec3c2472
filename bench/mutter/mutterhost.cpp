/*
 * Turns each public function into one blocking call on the session bus to the MutterHost service
 * and unpacks the reply. Every function goes through Call, which throws when no proper reply
 * comes, so the code behind it reads the reply's arguments without checking for an error. Nothing
 * is kept between calls: the windows are listed afresh each time.
 */
#include "mutterhost.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <stdexcept>

namespace bench {

namespace {

const QString Service = QStringLiteral("io.github.zappomat.MutterHost");

// Service is passed twice because the bus name and the interface name are the same string.
QDBusMessage Method(const QString &method, const QVariantList &arguments = {})
{
    auto call = QDBusMessage::createMethodCall(Service,
                                               QStringLiteral("/io/github/zappomat/MutterHost"),
                                               Service, method);
    call.setArguments(arguments);
    return call;
}

// Blocks for up to 5 s. A timeout or an absent service comes back as an error message instead of a
// reply, so it throws as well.
QDBusMessage Call(const QString &method, const QVariantList &arguments = {})
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(Method(method, arguments),
                                                                  QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error("mutter's " + method.toStdString() + ": "
                                 + reply.errorMessage().toStdString()
                                 + " (does the session run scripts/compositors/mutter-host.py?)");
    return reply;
}

// The event's time, CLOCK_MONOTONIC µs, in ms.
double EventTime(const QDBusMessage &reply)
{
    // Dividing as a double keeps the microseconds: 1234567 becomes 1234.567.
    return static_cast<double>(reply.arguments().constFirst().toULongLong()) / 1000;
}

Rect ReadRect(const QVariant &value)
{
    Rect r;
    // The struct sits inside a variant and so arrives still marshalled; its fields can only be
    // read in the order they were sent.
    const auto arg = value.value<QDBusArgument>();
    arg.beginStructure();
    arg >> r.x >> r.y >> r.width >> r.height;
    arg.endStructure();
    return r;
}

} // namespace

std::vector<MutterWindow> MutterWindows()
{
    const QDBusMessage reply = Call(QStringLiteral("GetWindows"));
    std::vector<MutterWindow> windows;
    const auto arg = reply.arguments().constFirst().value<QDBusArgument>();
    arg.beginMap();
    while (!arg.atEnd()) {
        MutterWindow w;
        QVariantMap properties;
        qulonglong id = 0;
        arg.beginMapEntry();
        arg >> id >> properties;
        arg.endMapEntry();
        w.id = id;
        // A property missing from the map reads as an empty string, 0 or false here, not as an
        // error.
        w.title = properties.value(QStringLiteral("title")).toString();
        w.pid = static_cast<pid_t>(properties.value(QStringLiteral("pid")).toUInt());
        w.x11 = properties.value(QStringLiteral("client-type")).toString() == QStringLiteral("x11");
        w.showing = properties.value(QStringLiteral("showing")).toBool();
        w.frame = ReadRect(properties.value(QStringLiteral("frame")));
        w.client = ReadRect(properties.value(QStringLiteral("client")));
        windows.push_back(w);
    }
    arg.endMap();
    return windows;
}

double MutterMovePointer(double x, double y)
{
    return EventTime(Call(QStringLiteral("MovePointer"), {x, y}));
}

double MutterPressButton(int button, bool pressed)
{
    // The cast decides the D-Bus type: unsigned goes out as u, a plain int would go out as i.
    return EventTime(Call(QStringLiteral("PressButton"), {static_cast<unsigned>(button), pressed}));
}

void MutterRedraw()
{
    Call(QStringLiteral("Redraw"));
}

} // namespace bench
