/*
 * Finds the program's labels and buttons by walking the accessibility tree over D-Bus, and presses
 * buttons through it. The constructor opens the connection that all later calls use. FindInProgram
 * picks the program out of the registry's children and Search goes down its tree; the lookups for
 * the result label and for a button differ only in the match they pass. No object is remembered
 * between calls: the two waiting methods repeat the whole walk until it finds something or the
 * time is up.
 */
#include "atspireader.h"

#include "clock.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <stdexcept>
#include <utility>

namespace bench {

namespace {

const QString AccessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");

QDBusConnection AccessibilityBus()
{
    // The session bus only tells the address: the accessibility bus is a bus of its own.
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
                                               QStringLiteral("/org/a11y/bus"),
                                               QStringLiteral("org.a11y.Bus"),
                                               QStringLiteral("GetAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw std::runtime_error("no accessibility bus: run the bench under dbus-run-session "
                                 "with at-spi2-core installed");
    const QString address = reply.arguments().constFirst().toString();
    // Qt keeps the connection under this name, so a second reader in the process shares it.
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("bench-a11y"));
    if (!bus.isConnected())
        throw std::runtime_error("cannot connect to the accessibility bus");
    return bus;
}

// A failed or late reply counts as no children, so an object that goes away during a walk ends
// only its own branch.
std::vector<std::pair<QString, QString>> Children(QDBusConnection &bus, const QString &service,
                                                  const QString &path)
{
    auto call = QDBusMessage::createMethodCall(service, path, AccessibleInterface,
                                               QStringLiteral("GetChildren"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    std::vector<std::pair<QString, QString>> children;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return children;
    // The reply is an array of structures, each a service name and an object path, and must be
    // read in that nesting. The service is kept because a child may live on another one than its
    // parent.
    const auto arg = reply.arguments().constFirst().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString name;
        QDBusObjectPath object;
        arg.beginStructure();
        arg >> name >> object;
        arg.endStructure();
        children.emplace_back(name, object.path());
    }
    arg.endArray();
    return children;
}

// Empty if the call fails, which a search for a text that is not empty passes over.
QString Name(QDBusConnection &bus, const QString &service, const QString &path)
{
    auto call = QDBusMessage::createMethodCall(service, path,
                                               QStringLiteral("org.freedesktop.DBus.Properties"),
                                               QStringLiteral("Get"));
    call << AccessibleInterface << QStringLiteral("Name");
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

} // namespace

AtSpiReader::AtSpiReader() : bus(AccessibilityBus()) {}

// Tests an object before its children, so the outermost match on a branch wins. `depth` is the
// number of levels still allowed below this object: from 5, the program's root and five levels
// under it are looked at. Each call on the way blocks for up to 2 s, so a walk can outlast its
// caller's timeout.
template <typename Match>
std::optional<std::pair<QString, QString>>
AtSpiReader::Search(const QString &service, const QString &path, int depth, Match &match)
{
    if (match(Name(bus, service, path)))
        return std::make_pair(service, path);
    if (depth == 0)
        return std::nullopt;
    for (const auto &[childService, childPath] : Children(bus, service, path))
        if (auto found = Search(childService, childPath, depth - 1, match))
            return found;
    return std::nullopt;
}

template <typename Match>
std::optional<std::pair<QString, QString>> AtSpiReader::FindInProgram(Match match)
{
    const QString registry = QStringLiteral("org.a11y.atspi.Registry");
    for (const auto &[service, path] :
         Children(bus, registry, QStringLiteral("/org/a11y/atspi/accessible/root"))) {
        // Other programs may be registered too; if an entry of this name holds no match, the next
        // one is tried.
        if (Name(bus, service, path) != QStringLiteral("zappomat"))
            continue;
        if (auto found = Search(service, path, 5, match))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> AtSpiReader::FindResultText()
{
    const auto found = FindInProgram([](const QString &name) { return name.contains(ResultMark); });
    if (!found)
        return std::nullopt;
    return Name(bus, found->first, found->second);
}

std::optional<std::pair<QString, QString>> AtSpiReader::FindButton(const QString &name)
{
    // A button's name may carry the ampersand of its keyboard shortcut: "&OK" is found as "OK".
    // The name is copied because remove changes the string it is called on.
    return FindInProgram(
        [&](const QString &n) { return QString(n).remove(QLatin1Char('&')) == name; });
}

bool AtSpiReader::ShowsButton(const QString &name)
{
    return FindButton(name).has_value();
}

// Looks at least once, even with a timeout of 0. True means that the press was sent, not that the
// program has acted on it.
bool AtSpiReader::PressButton(const QString &name, double timeoutMs)
{
    const double deadline = Now() + timeoutMs;
    do {
        if (const auto found = FindButton(name)) {
            auto call = QDBusMessage::createMethodCall(found->first, found->second,
                                                       QStringLiteral("org.a11y.atspi.Action"),
                                                       QStringLiteral("DoAction"));
            // The index of the action: the button's first.
            call << 0;
            // The program answers from inside the message's own event loop; no need to wait.
            bus.call(call, QDBus::NoBlock);
            return true;
        }
        Nap(50000);
    } while (Now() < deadline);
    return false;
}

std::optional<QString> AtSpiReader::WaitForResultText(const QString &previous, double timeoutMs)
{
    const double deadline = Now() + timeoutMs;
    do {
        // The old text counts as none yet; with an empty `previous` the first text found will do.
        if (auto text = FindResultText(); text && *text != previous)
            return text;
        Nap(100000);
    } while (Now() < deadline);
    return std::nullopt;
}

} // namespace bench
