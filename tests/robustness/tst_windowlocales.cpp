// The real window under the locale the environment names: the mean's
// decimal separator follows it, and no other text changes. The separator
// the locale calls for comes in EXPECTED_SEPARATOR.
#include "windowtesting.h"

#include "resulttext.h"
#include "teststate.h"

#include <QTimer>

using namespace zappomat;
using namespace zappomat::robustness;

namespace {

// Results in trial order whose sum is 25 x 312 + 11: a mean of 312.44.
ResultList TrialResults()
{
    ResultList r;
    for (int i = 0; i < TrialCount; ++i)
        r[i] = static_cast<std::int16_t>(312 + (i % 5 - 2) * 7);
    r[3] += 11;
    return r;
}

} // namespace

class WindowLocalesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnAnyWarning(); }

    void resultTextFollowsTheLocale();
    // The start text, the window's caption and a message are German in
    // every locale, and the message's button is the same.
    void otherTextsDoNotChange();
};

void WindowLocalesTest::resultTextFollowsTheLocale()
{
    const QString separator = qEnvironmentVariable("EXPECTED_SEPARATOR");
    QVERIFY(!separator.isEmpty());
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Test.StartTest(1);
    form.Test.State.Results = TrialResults();
    form.Test.State.TrialIndex = TrialCount;
    form.Test.ShowResults();
    QCOMPARE(form.Label2.text(),
             QStringLiteral(
                 "298  298  298  298  298  305  305  305  305  305  312  312  312  312  312  "
                 "319  319  319  319  326  326  326  326  326  330\r\n"
                 " Schnitt: 312")
                 + separator + QStringLiteral("44 Modalwert: 312"));
}

void WindowLocalesTest::otherTextsDoNotChange()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Zappomat"));
    QCOMPARE(form.Label1.text(),
             QStringLiteral("Zum Starten hier klicken [] Linke Maustaste = normal, "
                            "Rechte Maustaste= Unterscheidungstest"));
    QString text, title, button;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (QMessageBox *box = OpenMessage()) {
            text = box->text();
            title = box->windowTitle();
            button = box->button(QMessageBox::Ok)->text();
            Dismiss(box);
        }
    });
    reader.start(5);
    Click(form, Qt::LeftButton, QPoint(100, 100));
    Click(form, Qt::LeftButton, QPoint(396, 400)); // too early
    QCOMPARE(text, QStringLiteral("Zu früh reagiert! Falschreaktion 1. Testabbruch bei 3!"));
    QCOMPARE(title, QStringLiteral("zappomat"));
    QCOMPARE(button, QStringLiteral("OK"));
}

QTEST_MAIN(WindowLocalesTest)
#include "tst_windowlocales.moc"
