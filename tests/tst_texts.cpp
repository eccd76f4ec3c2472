// The texts the user sees, word for word, against the program's own: one
// table, written out as the user reads them, so that a typo in either shows.
#include "design.h"
#include "resulttext.h"
#include "texts.h"

#include <QTest>

using namespace zappomat;

namespace {

// 24 results of 100 and one of 101: a mean with decimals, a middle value.
ResultList Sample()
{
    ResultList r;
    r.fill(100);
    // The last slot gets the larger value, so the list is already in ascending order. The mean is
    // (24 x 100 + 101) / 25 = 2501 / 25 = 100.04, which needs two decimals.
    r[24] = 101;
    return r;
}

} // namespace

class TextsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once for
    // each row added here.
    void textsAsTheUserReadsThem_data();
    void textsAsTheUserReadsThem();
};

void TextsTest::textsAsTheUserReadsThem_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("seen");
    // Both sides are decoded as UTF-8, so the umlaut in "früh" compares as one character.
    auto row = [](const char *name, const std::string &program, const char *seen) {
        QTest::newRow(name) << QString::fromStdString(program) << QString::fromUtf8(seen);
    };
    row("window caption", design::Caption, "Zappomat");
    row("message title", MessageTitle, "zappomat");
    row("start text", StartText,
        "Zum Starten hier klicken [] Linke Maustaste = normal, Rechte Maustaste= "
        "Unterscheidungstest");
    // Counts 1 and 2 are enough: the third false reaction shows the abort text instead.
    row("wrong colour, 1", WrongColourMessage(1),
        "Reaktion auf die falsche Farbe! Falschreaktion 1. Testabbruch bei 3!");
    row("wrong colour, 2", WrongColourMessage(2),
        "Reaktion auf die falsche Farbe! Falschreaktion 2. Testabbruch bei 3!");
    row("premature, 1", PrematureMessage(1),
        "Zu früh reagiert! Falschreaktion 1. Testabbruch bei 3!");
    row("premature, 2", PrematureMessage(2),
        "Zu früh reagiert! Falschreaktion 2. Testabbruch bei 3!");
    row("abort", AbortMessage, "3 falsche Reaktionen. Test wird abgebrochen!");
    row("result text, decimal comma", ResultText(Sample(), ","),
        "100  100  100  100  100  100  100  100  100  100  100  100  100  100  100  100  100  "
        "100  100  100  100  100  100  100  101\r\n Schnitt: 100,04 Modalwert: 100");
    // The empty braces give 25 zeros. Their mean is whole, so the separator passed in must not
    // appear in the text.
    row("result text, whole mean", ResultText(ResultList{}, "."),
        "0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0\r\n"
        " Schnitt: 0 Modalwert: 0");
}

void TextsTest::textsAsTheUserReadsThem()
{
    // The fetched names must match the column names exactly, as Qt Test looks them up at run time.
    QFETCH(QString, program);
    QFETCH(QString, seen);
    QCOMPARE(program, seen);
}

QTEST_APPLESS_MAIN(TextsTest)
#include "tst_texts.moc"
