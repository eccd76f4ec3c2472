// Ending the program: closing the window while a message is open, during a
// test and with the results, and SIGTERM in the same states and to the
// program itself. The event loop must end at once with status 0, leaving
// no message behind and printing nothing.
#include "windowtesting.h"

#include "terminationsignal.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <csignal>
#include <fstream>
#include <string>

using namespace zappomat;
using namespace zappomat::robustness;

namespace {

enum class State { MessageOpen, DiscShowing, Waiting, ResultsShown };
// Close: the window's close(); WindowSystem: the close request as the
// window system hands it to Qt (a window manager's WM_DELETE_WINDOW, the
// close button of the title bar that Qt draws itself on Wayland).
enum class Ending { Close, WindowSystem, Sigterm };

// Brings the window into `state` from inside its event loop, then ends it.
// Returns the loop's exit status, or -1 if it did not end within 10 s.
int EndWhile(Form1 &form, State state, Ending ending)
{
    TerminationSignal termination(form);
    QTimer watch; // ends the program once the state is there
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const bool there = state == State::MessageOpen ? OpenMessage() != nullptr : true;
        if (!there)
            return;
        watch.stop();
        if (ending == Ending::Close)
            form.close();
        else if (ending == Ending::WindowSystem)
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
                form.windowHandle());
        else
            std::raise(SIGTERM);
    });
    QTimer::singleShot(0, &form, [&] {
        Click(form, Qt::LeftButton, QPoint(100, 100)); // start
        switch (state) {
        case State::MessageOpen:
            watch.start(20);
            Click(form, Qt::LeftButton, QPoint(396, 400)); // too early: opens a message
            break;
        case State::DiscShowing:
            form.Test.OnStimulusTimer();
            watch.start(20);
            break;
        case State::Waiting:
            watch.start(20);
            break;
        case State::ResultsShown:
            for (int i = 0; i < 25; ++i) {
                form.Test.OnStimulusTimer();
                form.Test.OnResponseWindowTimer();
            }
            watch.start(20);
            break;
        }
    });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(-1); });
    return QApplication::exec();
}

bool CatchesSigterm(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0)
            return ((std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
    }
    return false;
}

} // namespace

class ClosingTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnAnyWarning(); }

    void endsTheLoop_data();
    void endsTheLoop();
    // The program itself, idle, offscreen: SIGTERM ends it with status 0.
    void sigtermEndsTheProgram();
};

void ClosingTest::endsTheLoop_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<Ending>("ending");
    QTest::newRow("close, message open") << State::MessageOpen << Ending::Close;
    QTest::newRow("close, disc showing") << State::DiscShowing << Ending::Close;
    QTest::newRow("close, waiting for a disc") << State::Waiting << Ending::Close;
    QTest::newRow("close, results shown") << State::ResultsShown << Ending::Close;
    QTest::newRow("window system's close, message open")
        << State::MessageOpen << Ending::WindowSystem;
    QTest::newRow("window system's close, disc showing")
        << State::DiscShowing << Ending::WindowSystem;
    QTest::newRow("SIGTERM, message open") << State::MessageOpen << Ending::Sigterm;
    QTest::newRow("SIGTERM, disc showing") << State::DiscShowing << Ending::Sigterm;
    QTest::newRow("SIGTERM, waiting for a disc") << State::Waiting << Ending::Sigterm;
    QTest::newRow("SIGTERM, results shown") << State::ResultsShown << Ending::Sigterm;
}

void ClosingTest::endsTheLoop()
{
    QFETCH(State, state);
    QFETCH(Ending, ending);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(EndWhile(form, state, ending), 0);
    QVERIFY(!form.isVisible());
    QVERIFY(!OpenMessage());
}

void ClosingTest::sigtermEndsTheProgram()
{
    QProcess program;
    program.start(QStringLiteral(ZAPPOMAT_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(CatchesSigterm(program.processId()), 10000);
    QElapsedTimer sincesignal;
    sincesignal.start();
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    qInfo("ended %lld ms after SIGTERM", static_cast<long long>(sincesignal.elapsed()));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

QTEST_MAIN(ClosingTest)
#include "tst_closing.moc"
