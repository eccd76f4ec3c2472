/*
 * Finds a process's window under KWin by having KWin run a small script and send back what it
 * lists. Windows() writes the script to a temporary file, loads and runs it through Call(), then
 * turns the Qt event loop until the script's D-Bus call has left a JSON text in Reports.
 * KWinWindowOf() picks the wanted process out of that list. Each query loads and unloads a script
 * of its own, while the object that receives the reports is registered once and stays.
 */
#include "kwinwindows.h"

#include "clock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <mutex>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace bench {

namespace {

const QString Service = QStringLiteral("org.kde.KWin");
const QString ReportPath = QStringLiteral("/io/github/zappomat/bench");
const QString ReportInterface = QStringLiteral("io.github.zappomat.Bench");
constexpr double ScriptDeadlineMs = 10000;

// Every managed window that shows, as JSON, to our Report method; the
// values of SERVICE, PATH and INTERFACE come before it.
constexpr const char *ListScript = R"(
var out = [];
var windows = workspace.clientList();
for (var i = 0; i < windows.length; ++i) {
    var w = windows[i], g = w.frameGeometry;
    if (w.minimized || w.hidden || !w.caption)
        continue;
    out.push({pid: w.pid, rect: [g.x, g.y, g.width, g.height]});
}
callDBus(SERVICE, PATH, INTERFACE, "Report", JSON.stringify(out));
)";

// Takes the script's report; KWin calls it from its own event loop.
class Reports : public QDBusVirtualObject {
public:
    // False leaves a message to Qt as unhandled. True means it is dealt with, so the reply has to
    // be sent here.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("Report") || message.arguments().isEmpty())
            return false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            reports.push_back(message.arguments().at(0).toString());
        }
        connection.send(message.createReply());
        return true;
    }

    QString introspect(const QString &) const override
    {
        return QStringLiteral("<interface name=\"io.github.zappomat.Bench\"><method "
                              "name=\"Report\"><arg type=\"s\" direction=\"in\"/></method>"
                              "</interface>");
    }

    // Hands out the oldest report and forgets it, or gives nullopt at once if none has come; the
    // waiting is done in Windows().
    std::optional<QString> Take()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (reports.empty())
            return std::nullopt;
        QString r = reports.front();
        reports.erase(reports.begin());
        return r;
    }

private:
    std::mutex mutex;
    std::vector<QString> reports;
};

// Blocks until KWin answers. Anything but a proper reply, a timeout included, becomes an exception
// that names the method, so callers can read the reply's arguments straight away.
QDBusMessage Call(const QString &path, const QString &interface, const QString &method,
                  const QVariantList &args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, path, interface, method);
    call.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error("KWin's " + method.toStdString()
                                 + " failed: " + reply.errorMessage().toStdString());
    return reply;
}

// Runs the list script once and returns its report.
QJsonArray Windows()
{
    // Static, because the bus connection keeps pointing at the object between calls. The
    // registration is tried once and its outcome remembered: after a refusal every later call
    // throws too.
    static Reports reports;
    static const bool registered =
        QDBusConnection::sessionBus().registerVirtualObject(ReportPath, &reports,
                                                            QDBusConnection::SingleNode);
    if (!registered)
        throw std::runtime_error("cannot register the bench's object on the session bus");
    static int runs = 0;
    // Process id and counter keep names apart between benches and between runs: the second query
    // of process 4321 loads "bench-4321-2". Unloading goes by this same name.
    const QString name = QStringLiteral("bench-%1-%2").arg(getpid()).arg(++runs);
    QTemporaryFile file(QStringLiteral("/tmp/zappomat-bench-kwin-XXXXXX.js"));
    if (!file.open())
        throw std::runtime_error("cannot write a KWin script");
    // Plain quotes are enough, as bus names, object paths and interface names can hold neither
    // quotes nor backslashes.
    const auto quoted = [](const QString &s) { return QStringLiteral("\"%1\"").arg(s); };
    // The connection's unique name, of the form ":1.42", lets the script call this very process
    // without the bench claiming a name on the bus.
    file.write(QStringLiteral("var SERVICE = %1, PATH = %2, INTERFACE = %3;\n")
                   .arg(quoted(QDBusConnection::sessionBus().baseService()), quoted(ReportPath),
                        quoted(ReportInterface))
                   .toUtf8());
    file.write(ListScript);
    // Closing flushes the text to disk before KWin is asked to read it; the file itself is removed
    // when this function ends.
    file.close();
    const int number = Call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                            QStringLiteral("loadScript"), {file.fileName(), name})
                           .arguments()
                           .at(0)
                           .toInt();
    std::optional<QString> report;
    try {
        // KWin 5.27 puts each loaded script at /N.
        Call(QStringLiteral("/%1").arg(number), QStringLiteral("org.kde.kwin.Script"),
             QStringLiteral("run"), {});
        // The reply to "run" is not the report, which comes as a separate call to our object. A
        // report is looked for before the deadline is checked, so one that has already arrived is
        // still taken.
        for (const double deadline = Now() + ScriptDeadlineMs; !(report = reports.Take());) {
            if (Now() > deadline)
                throw std::runtime_error("KWin ran no script within 10 s");
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Nap() counts in microseconds: this is 1 ms.
            Nap(1000);
        }
    } catch (...) {
        // A failed run must not leave its script loaded in KWin.
        Call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
             QStringLiteral("unloadScript"), {name});
        throw;
    }
    Call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
         QStringLiteral("unloadScript"), {name});
    // The loop ends normally only with a report in hand, so the dereference holds. Text that is no
    // JSON array gives an empty list, the same as no windows.
    return QJsonDocument::fromJson(report->toUtf8()).array();
}

} // namespace

// The first match in KWin's order wins if the process has several windows. Nullopt means none
// shows yet, so a caller waiting for a window asks again; a failing D-Bus call or script throws
// instead.
std::optional<Rect> KWinWindowOf(pid_t pid)
{
    for (const QJsonValue value : Windows()) {
        const QJsonObject w = value.toObject();
        if (w.value(QStringLiteral("pid")).toInt() != pid)
            continue;
        const QJsonArray r = w.value(QStringLiteral("rect")).toArray();
        return Rect{r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt()};
    }
    return std::nullopt;
}

} // namespace bench
