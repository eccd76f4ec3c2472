// Which of Qt's messages mean that no display could be opened, and the
// notes held back while the application object is made.
#include "displayfailure.h"

#include <QTest>

using namespace zappomat;

namespace {

QStringList passedOn;

void Capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    passedOn << message;
}

} // namespace

class DisplayFailureTest : public QObject {
    Q_OBJECT

private slots:
    // Only Qt's fatal platform-plugin failure; every other fatal stays as it is.
    void recognisesOnlyThePlatformFailure_data();
    void recognisesOnlyThePlatformFailure();
    // Notes held while the watch runs reach the handler before it, in order.
    void heldNotesArePassedOn();
};

void DisplayFailureTest::recognisesOnlyThePlatformFailure_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("noDisplay");
    const QString failure = QStringLiteral(
        "This application failed to start because no Qt platform plugin could be initialized. "
        "Reinstalling the application may fix this problem.\n\n"
        "Available platform plugins are: offscreen, wayland, xcb.\n");
    QTest::newRow("platform failure") << int(QtFatalMsg) << failure << true;
    QTest::newRow("same text, not fatal") << int(QtCriticalMsg) << failure << false;
    QTest::newRow("plugin not loaded, a note")
        << int(QtWarningMsg)
        << QStringLiteral(
               "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.")
        << false;
    QTest::newRow("another fatal")
        << int(QtFatalMsg)
        << QStringLiteral("QWidget: Must construct a QApplication before a QWidget") << false;
    QTest::newRow("a fatal quoting the failure")
        << int(QtFatalMsg) << QStringLiteral("Unexpected: ") + failure << false;
}

void DisplayFailureTest::recognisesOnlyThePlatformFailure()
{
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(bool, noDisplay);
    QCOMPARE(IsNoDisplay(static_cast<QtMsgType>(type), message), noDisplay);
}

void DisplayFailureTest::heldNotesArePassedOn()
{
    const QtMessageHandler testlib = qInstallMessageHandler(Capture);
    passedOn.clear();
    {
        DisplayFailureWatch watch;
        qWarning("first note");
        qCritical("second note");
        QVERIFY(passedOn.isEmpty());
        watch.Stop();
        QCOMPARE(passedOn, (QStringList{"first note", "second note"}));
        qWarning("after");
    }
    qInstallMessageHandler(testlib);
    QCOMPARE(passedOn, (QStringList{"first note", "second note", "after"}));
}

QTEST_APPLESS_MAIN(DisplayFailureTest)
#include "tst_displayfailure.moc"
