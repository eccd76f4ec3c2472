// The locale's decimal separator as the environment names it. CTest runs
// this once per environment with the separator it must find.
#include "systemnumberformat.h"

#include <QTest>

class NumberFormatTest : public QObject {
    Q_OBJECT

private slots:
    void separatorFollowsEnvironment()
    {
        const QByteArray expected = qgetenv("EXPECTED_SEPARATOR");
        QVERIFY(!expected.isEmpty());
        QCOMPARE(QByteArray::fromStdString(zappomat::SystemNumberFormat().DecimalSeparator()),
                 expected);
    }
};

QTEST_GUILESS_MAIN(NumberFormatTest)
#include "tst_numberformat.moc"
