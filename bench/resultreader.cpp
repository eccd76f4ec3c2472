/*
 * Finds the program's result text by walking the accessibility tree with blocking D-Bus calls. The
 * constructor asks the session bus for the accessibility bus and connects to it; WaitForResultText
 * then polls FindResultText, which picks the application below the registry's root and lets Search
 * descend until a name holds the result mark. Once connected, a failed call counts as an empty
 * answer, so a lookup that goes wrong reads as "not there yet" and the next round tries again.
 * ParseResults turns the text found into numbers.
 */
#include "resultreader.h"

#include "clock.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>
#include <utility>

namespace bench {

namespace {

const QString AccessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString ResultMark = QStringLiteral("Schnitt:");

// The accessibility bus is a bus of its own, whose address the session bus hands out. Qt keeps
// connections by name, so "bench-a11y" must differ from the names of other connections in the
// process.
QDBusConnection AccessibilityBus()
{
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
                                               QStringLiteral("/org/a11y/bus"),
                                               QStringLiteral("org.a11y.Bus"),
                                               QStringLiteral("GetAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw std::runtime_error("no accessibility bus: run the bench under dbus-run-session "
                                 "with at-spi2-core installed");
    const QString address = reply.arguments().constFirst().toString();
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("bench-a11y"));
    if (!bus.isConnected())
        throw std::runtime_error("cannot connect to the accessibility bus");
    return bus;
}

// Gives bus name and object path for each child, since a child can belong to another service than
// its parent. Empty on error or timeout, just as for a node without children.
std::vector<std::pair<QString, QString>> Children(QDBusConnection &bus, const QString &service,
                                                  const QString &path)
{
    auto call = QDBusMessage::createMethodCall(service, path, AccessibleInterface,
                                               QStringLiteral("GetChildren"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    std::vector<std::pair<QString, QString>> children;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return children;
    // The array of structures arrives undecoded and can only be read in order; each begin call
    // needs its matching end before the next element.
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

// Properties.Get wraps the value in a D-Bus variant, hence the two steps of unwrapping at the end.
// An error gives an empty string, which matches neither the mark nor the application's name.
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

ResultReader::ResultReader() : bus(AccessibilityBus()) {}

// Looks at the node itself before its children and before the depth check, so nodes reached with
// depth 0 are still examined: a depth of 4 covers the start node and four levels below it. The
// limit also ends the walk should the tree lead back to itself.
std::optional<QString> ResultReader::Search(const QString &service, const QString &path, int depth)
{
    const QString name = Name(bus, service, path);
    if (name.contains(ResultMark))
        return name;
    if (depth == 0)
        return std::nullopt;
    for (const auto &[childService, childPath] : Children(bus, service, path))
        if (auto found = Search(childService, childPath, depth - 1))
            return found;
    return std::nullopt;
}

std::optional<QString> ResultReader::FindResultText()
{
    const QString registry = QStringLiteral("org.a11y.atspi.Registry");
    for (const auto &[service, path] :
         Children(bus, registry, QStringLiteral("/org/a11y/atspi/accessible/root"))) {
        // Skipping the other applications here saves walking their trees, which costs two blocking
        // calls a node.
        if (Name(bus, service, path) != QStringLiteral("zappomat"))
            continue;
        if (auto found = Search(service, path, 4))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> ResultReader::WaitForResultText(const QString &previous, double timeoutMs)
{
    // Searches at least once, even with a timeout of 0. The deadline is checked only between
    // searches, so slow D-Bus calls can make the return come later.
    const double deadline = Now() + timeoutMs;
    do {
        // The text of an earlier test may still be showing; equal to `previous`, it counts as no
        // result and polling goes on.
        if (auto text = FindResultText(); text && *text != previous)
            return text;
        Nap(100000);
    } while (Now() < deadline);
    return std::nullopt;
}

std::vector<int> ParseResults(const QString &text)
{
    std::vector<int> values;
    // Everything from the first line break on is dropped: "210 305\nmore" gives 210 and 305. Empty
    // text gives no values.
    const QString line = text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
    // A word that is not a number becomes 0 and keeps its place, so the count of values equals the
    // count of words.
    for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        values.push_back(word.toInt());
    return values;
}

} // namespace bench
