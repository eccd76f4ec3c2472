// The end of a test: sorting, the bar chart and the result text.
#include "fakeplatform.h"
#include "resulttext.h"

#include <QTest>

#include <numeric>

using namespace zappomat;
using namespace zappomat::testing;

namespace {

ResultList Filled(std::int16_t value)
{
    ResultList r;
    r.fill(value);
    return r;
}

// Ends a test whose results are `results` in trial order.
void ShowResultsOf(FakePlatform &p, const ResultList &results)
{
    p.test.StartTest(1);
    p.test.State.Results = results;
    p.test.State.TrialIndex = TrialCount;
    p.test.ShowResults();
}

} // namespace

class ResultsTest : public QObject {
    Q_OBJECT

private slots:
    // Exchange sort: ascending, duplicates kept, every input order.
    void sortResults_data();
    void sortResults();
    // Mean in general format with the locale's separator.
    void formatMean_data();
    void formatMean();
    // Middle value: floor of the mean of the 13th and 14th smallest.
    void middleValue_data();
    void middleValue();
    // The whole text for the examples: all 500, and a mean with two decimals.
    void resultTextAllMisses();
    void resultTextWithDecimals_data();
    void resultTextWithDecimals();
    // The largest results do not overflow the sum.
    void resultTextLargestResults();
    // ShowResults: timers stopped, sorted, chart, text, labels, idle.
    void showResultsEndsTheTest();
    // Bars: x at (i + 0.5)/26 of the window width, standing on Label2, 10 units per ms.
    void chartLines();
    // The chart reads the surface anew: a redefined unit moves the base.
    void chartInRedefinedUnits();
};

void ResultsTest::sortResults_data()
{
    QTest::addColumn<QList<int>>("input");
    QList<int> ascending(25), descending(25), mixed(25), equal(25, 500);
    std::iota(ascending.begin(), ascending.end(), 100);
    std::iota(descending.rbegin(), descending.rend(), 100);
    for (int i = 0; i < 25; ++i)
        mixed[i] = (i * 7919) % 13 * 37 + (i % 3 == 0 ? 500 : 0);
    QTest::newRow("ascending") << ascending;
    QTest::newRow("descending") << descending;
    QTest::newRow("mixed with duplicates") << mixed;
    QTest::newRow("all equal") << equal;
    QList<int> extremes = ascending;
    extremes[3] = 32767;
    extremes[20] = 0;
    QTest::newRow("extremes") << extremes;
}

void ResultsTest::sortResults()
{
    QFETCH(QList<int>, input);
    ResultList r;
    for (int i = 0; i < 25; ++i)
        r[i] = static_cast<std::int16_t>(input[i]);
    QList<int> expected = input;
    std::sort(expected.begin(), expected.end());
    SortResults(r);
    for (int i = 0; i < 25; ++i)
        QCOMPARE(int(r[i]), expected[i]);
}

void ResultsTest::formatMean_data()
{
    QTest::addColumn<int>("sum");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    // One row a line; the formatter would break between the strings.
    // clang-format off
    QTest::newRow("whole") << 25 * 500 << "," << "500";
    QTest::newRow("two decimals, German") << 25 * 312 + 1 << "," << "312,04";
    QTest::newRow("two decimals, C") << 25 * 312 + 1 << "." << "312.04";
    QTest::newRow("one decimal") << 25 * 312 + 10 << "," << "312,4";
    QTest::newRow("0.44") << 25 * 312 + 11 << "." << "312.44";
    QTest::newRow("0.96") << 25 * 312 + 24 << "." << "312.96";
    QTest::newRow("zero") << 0 << "," << "0";
    QTest::newRow("below one") << 1 << "," << "0,04";
    QTest::newRow("largest") << 25 * 32767 << "." << "32767";
    QTest::newRow("largest minus one") << 25 * 32767 - 1 << "." << "32766.96";
    // clang-format on
}

void ResultsTest::formatMean()
{
    QFETCH(int, sum);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatMean(sum / 25.0, separator.toStdString())), text);
}

void ResultsTest::middleValue_data()
{
    QTest::addColumn<int>("at12");
    QTest::addColumn<int>("at13");
    QTest::addColumn<int>("middle");
    QTest::newRow("300 and 301") << 300 << 301 << 300;
    QTest::newRow("equal") << 250 << 250 << 250;
    QTest::newRow("even sum") << 300 << 302 << 301;
    QTest::newRow("largest") << 32767 << 32767 << 32767;
}

void ResultsTest::middleValue()
{
    QFETCH(int, at12);
    QFETCH(int, at13);
    QFETCH(int, middle);
    ResultList r{};
    for (int i = 0; i < 25; ++i)
        r[i] = static_cast<std::int16_t>(i < 12 ? 100 : i == 12 ? at12 : i == 13 ? at13 : 32767);
    QCOMPARE(MiddleValue(r), middle);
}

void ResultsTest::resultTextAllMisses()
{
    std::string first;
    for (int i = 0; i < 25; ++i)
        first += i ? "  500" : "500";
    QCOMPARE(ResultText(Filled(500), ","), first + "\r\n Schnitt: 500 Modalwert: 500");
}

void ResultsTest::resultTextWithDecimals_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("mean");
    // One row a line; the formatter would break between the strings.
    // clang-format off
    QTest::newRow("German locale") << "," << "312,04";
    QTest::newRow("C locale") << "." << "312.04";
    // clang-format on
}

void ResultsTest::resultTextWithDecimals()
{
    QFETCH(QString, separator);
    QFETCH(QString, mean);
    ResultList r = Filled(312);
    r[12] = 300;
    r[13] = 301;
    r[24] = 312 + 12 + 11 + 1; // makes the sum 25 x 312 + 1
    const std::string text = ResultText(r, separator.toStdString());
    QCOMPARE(QString::fromStdString(text.substr(text.find("\r\n"))),
             "\r\n Schnitt: " + mean + " Modalwert: 300");
}

void ResultsTest::resultTextLargestResults()
{
    const std::string text = ResultText(Filled(32767), ".");
    QVERIFY(text.ends_with("\r\n Schnitt: 32767 Modalwert: 32767"));
}

void ResultsTest::showResultsEndsTheTest()
{
    FakePlatform p;
    p.numbers.separator = ",";
    ResultList r;
    for (int i = 0; i < 25; ++i)
        r[i] = static_cast<std::int16_t>(500 - 10 * i);
    p.timer2.SetPeriod(500);
    ShowResultsOf(p, r);

    QCOMPARE(p.test.State.TrialIndex, -1);
    QVERIFY(!p.timer1.Running());
    QVERIFY(!p.timer2.Running());
    QCOMPARE(p.test.State.Results[0], 260);
    QCOMPARE(p.test.State.Results[24], 500);
    QVERIFY(p.label1.visible);
    QVERIFY(p.label2.visible);
    QVERIFY(p.label2.caption.starts_with("260  270  280  "));
    QVERIFY(p.label2.caption.ends_with("490  500\r\n Schnitt: 380 Modalwert: 385"));
    QCOMPARE(p.surface.mode, RasterMode::CopyPen);
}

void ResultsTest::chartLines()
{
    FakePlatform p;
    ResultList r;
    for (int i = 0; i < 25; ++i)
        r[i] = static_cast<std::int16_t>(480 - 7 * i);
    ShowResultsOf(p, r);

    const double base = 8595 - 495;
    QCOMPARE(p.surface.lines.size(), size_t(25));
    for (int i = 0; i < 25; ++i) {
        const Line &l = p.surface.lines[i];
        const double x = (0.5 + i) * 12120 / 52 * 2;
        QCOMPARE(l.x1, x);
        QCOMPARE(l.x2, x);
        QCOMPARE(l.y2, base);
        QCOMPARE(l.y1, base - (312 + 7 * i) * 10); // rising: the shortest first
        QCOMPARE(l.colour, Black);
        QCOMPARE(l.mode, RasterMode::NotCopyPen);
    }
}

void ResultsTest::chartInRedefinedUnits()
{
    FakePlatform p;
    p.surface.height = 1000;
    p.label2.height = 700;
    ShowResultsOf(p, Filled(20));
    QCOMPARE(p.surface.lines[0].y2, 300.0);
    QCOMPARE(p.surface.lines[0].y1, 100.0);
}

QTEST_GUILESS_MAIN(ResultsTest)
#include "tst_results.moc"
