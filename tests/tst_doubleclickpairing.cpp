// The rule that pairs the presses of a habitual double click, fed press by
// press as every front end feeds it.
#include "doubleclickpairing.h"
#include "doubleclicksequences.h"

#include <QTest>

using namespace zappomat;
using namespace zappomat::testing;

Q_DECLARE_METATYPE(PressSequence)

namespace {

constexpr ScreenPoint Reach{DoubleClickReach, DoubleClickReach};
constexpr ScreenPoint Here{640, 480};

} // namespace

class DoubleClickPairingTest : public QObject {
    Q_OBJECT

private slots:
    // Each press's verdict, the sequence started well before the tick
    // counter's wrap and just before it.
    void sequences_data();
    void sequences();
    // A time before the press before it is no double click.
    void timeThatWentBack();
};

void DoubleClickPairingTest::sequences_data()
{
    QTest::addColumn<PressSequence>("sequence");
    QTest::addColumn<std::uint32_t>("start");
    for (const PressSequence &s : PressSequences()) {
        QTest::newRow(s.name) << s << std::uint32_t{5000};
        QTest::addRow("%s, across the wrap", s.name) << s << std::uint32_t(-50);
    }
}

void DoubleClickPairingTest::sequences()
{
    QFETCH(PressSequence, sequence);
    QFETCH(std::uint32_t, start);
    DoubleClickPairing pairing;
    std::uint32_t time = start;
    for (std::size_t i = 0; i < sequence.presses.size(); ++i) {
        const TimedPress &p = sequence.presses[i];
        if (i > 0)
            time += static_cast<std::uint32_t>(p.gap);
        const ScreenPoint place{640 + p.dx, 480 + p.dy};
        QVERIFY2(pairing.Press(p.button, time, place, Reach) == p.second,
                 qPrintable(QString::number(i)));
    }
}

void DoubleClickPairingTest::timeThatWentBack()
{
    DoubleClickPairing pairing;
    QVERIFY(!pairing.Press(1, 1000, Here, Reach));
    QVERIFY(!pairing.Press(1, 900, Here, Reach));
    QVERIFY(pairing.Press(1, 1000, Here, Reach));
}

QTEST_APPLESS_MAIN(DoubleClickPairingTest)
#include "tst_doubleclickpairing.moc"
