// The test procedure against a fake platform: virtual clock, fake timers,
// scripted random draws and a message box that records its texts.
#include "fakeplatform.h"
#include "texts.h"

#include <QTest>

#include <algorithm>
#include <optional>

using namespace zappomat;
using namespace zappomat::testing;

namespace {

constexpr int Simple = 1;
constexpr int Discrimination = 2;

// In the discrimination test each disc draws its colour before it is drawn.
constexpr float YellowDraw = 0.25f;
constexpr float RedDraw = 0.75f;

void Press(FakePlatform &p, int button = 1)
{
    p.test.OnWindowPress(static_cast<std::int16_t>(button));
}

// The first disc 1200 ms after the start, in the discrimination test of
// the colour that `colourDraw` gives.
void ScriptFirstDisc(FakePlatform &p, int button, float colourDraw)
{
    p.random.script = {0.0f};
    if (button == Discrimination)
        p.random.script.push_back(colourDraw);
}

// Starts a test and brings up its first disc.
void StartAndWaitForDisc(FakePlatform &p, int button)
{
    p.test.StartTest(static_cast<std::int16_t>(button));
    QVERIFY(p.WaitForDisc());
}

} // namespace

class TestProcedureTest : public QObject {
    Q_OBJECT

private slots:
    // Idle -> Waiting: buttons 1 and 2 start a test, everything is reset.
    void startTestResetsAndSchedules_data();
    void startTestResetsAndSchedules();
    // While idle no other button code starts anything, on a label or the window.
    void otherButtonsStartNothingWhileIdle_data();
    void otherButtonsStartNothingWhileIdle();
    // Timer1's period: 1200 + r x 3000, to nearest, ties to even.
    void stimulusDelayRounds_data();
    void stimulusDelayRounds();
    // Waiting -> Stimulus: the disc at the centre, then the clock read, then Timer2.
    void stimulusTimerDrawsDiscAndOpensWindow();
    // Stimulus -> Waiting by a press: the elapsed time is stored.
    void responseStoresElapsedTime();
    // Time passes while the disc is drawn and waits for the display: the
    // onset, the result and the response window all count from its end.
    void onsetIsTheEndOfTheDrawing();
    // During a test every button code is a press.
    void anyButtonCountsDuringTest_data();
    void anyButtonCountsDuringTest();
    // A response leaves Timer2 running; its next tick only stops it.
    void timer2AfterResponseOnlyStopsItself();
    // Stimulus -> Waiting by Timer2: a miss stores 500, a red disc let pass nothing.
    void responseWindowClosesTrial_data();
    void responseWindowClosesTrial();
    // A press made while the disc is still on the screen, its clear on the
    // way to it, is no false reaction: the trial stands as closed.
    void pressOnDiscStillShown_data();
    void pressOnDiscStillShown();
    // Waiting -> Message -> Waiting: premature press.
    void prematurePressShowsMessageAndReschedules();
    // Stimulus -> Message -> Waiting: press on red in the discrimination test.
    void wrongColourPressShowsMessageAndStoresNothing();
    // A Timer2 tick while the wrong-colour message is open closes the red trial.
    void timer2DuringWrongColourMessage();
    // The same tick during the abort message, the test ending all the same.
    void timer2DuringAbortMessage();
    // Both kinds add up; the third ends the test with only the abort message.
    void thirdFalseReactionAborts_data();
    void thirdFalseReactionAborts();
    // After an abort the next test starts afresh, and an early press is premature.
    void testAfterAbortStartsAfresh();
    // Handlers that find the test idle stop both timers.
    void ticksWhileIdleStopTimers();
    // Stimulus -> Idle with results: the 25th result by a press or by Timer2.
    void twentyFifthResultShowsResults_data();
    void twentyFifthResultShowsResults();
    // Whole tests: 25 counted trials in each mode.
    void wholeSimpleTest();
    void wholeDiscriminationTest();
    // Elapsed time across the counter's sign change and wrap, clamped to 16 bits.
    void elapsedResult_data();
    void elapsedResult();
    void responseAcrossCounterWrap();
};

void TestProcedureTest::startTestResetsAndSchedules_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("discrimination");
    QTest::newRow("left: simple") << 1 << false;
    QTest::newRow("right: discrimination") << 2 << true;
}

void TestProcedureTest::startTestResetsAndSchedules()
{
    QFETCH(int, button);
    QFETCH(bool, discrimination);
    FakePlatform p;
    p.test.State.FalseReactions = 2;
    p.test.State.DiscriminationMode = !discrimination;
    p.label2.visible = true;
    p.surface.fill = Yellow;
    p.random.script = {0.5f};

    p.test.StartTest(static_cast<std::int16_t>(button));

    QCOMPARE(p.test.State.DiscriminationMode, discrimination);
    QCOMPARE(p.test.State.TrialIndex, 0);
    QCOMPARE(p.test.State.FalseReactions, 0);
    QCOMPARE(p.surface.clears, 1);
    QVERIFY(!p.label1.visible);
    QVERIFY(!p.label2.visible);
    QCOMPARE(p.label1.caption, StartText);
    QCOMPARE(p.timer1.Period(), 2700);
    QVERIFY(p.timer1.Running());
    QCOMPARE(p.surface.fill, Red);
}

void TestProcedureTest::otherButtonsStartNothingWhileIdle_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("none") << 0;
    QTest::newRow("left+right") << 3;
    QTest::newRow("middle") << 4;
    QTest::newRow("extra button") << 8;
    QTest::newRow("largest") << 32767;
    QTest::newRow("negative") << -1;
}

void TestProcedureTest::otherButtonsStartNothingWhileIdle()
{
    QFETCH(int, button);
    FakePlatform p;
    p.test.StartTest(static_cast<std::int16_t>(button));
    Press(p, button);
    QCOMPARE(p.test.State.TrialIndex, -1);
    QCOMPARE(p.surface.clears, 0);
    QCOMPARE(p.random.draws, 0);
    QVERIFY(!p.timer1.Running());
    QVERIFY(p.label1.visible);
    QVERIFY(p.messages.texts.empty());
}

void TestProcedureTest::stimulusDelayRounds_data()
{
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("delay");
    QTest::newRow("0") << 0.0f << 1200;
    QTest::newRow("largest below 1") << 0.99999994f << 4200;
    QTest::newRow("187.5 ties to 188") << 1.0f / 16 << 1388;
    QTest::newRow("562.5 ties to 562") << 3.0f / 16 << 1762;
    QTest::newRow("0.1 in single precision") << 0.1f << 1500;
    QTest::newRow("just above a tie") << std::nextafter(1.0f / 16, 1.0f) << 1388;
    QTest::newRow("just below a tie") << std::nextafter(3.0f / 16, 0.0f) << 1762;
}

void TestProcedureTest::stimulusDelayRounds()
{
    QFETCH(float, r);
    QFETCH(int, delay);
    QCOMPARE(StimulusDelay(r), delay);
}

void TestProcedureTest::stimulusTimerDrawsDiscAndOpensWindow()
{
    FakePlatform p;
    p.random.script = {0.0f};
    p.test.StartTest(Simple);
    p.surface.mode = RasterMode::NotCopyPen;

    p.clock.Advance(1199);
    QVERIFY(!p.surface.DiscShowing());
    p.clock.Advance(1);

    QCOMPARE(p.surface.discs.size(), size_t(1));
    const Disc &d = p.surface.discs[0];
    QCOMPARE(d.cx, 11880.0 / 2);
    QCOMPARE(d.cy, 8595.0 / 2);
    QCOMPARE(d.radius, (8595.0 - 50) * 12120 / (9180.0 + 12120) / 2);
    QCOMPARE(d.fill, Red);
    QCOMPARE(d.mode, RasterMode::CopyPen);
    QCOMPARE(p.test.State.StimulusTime, static_cast<std::int32_t>(p.clock.timeGetTime()));
    QVERIFY(p.test.State.AwaitingResponse);
    QCOMPARE(p.timer2.Period(), 500);
    QVERIFY(p.timer2.Running());
    // Timer1 keeps its period; whatever closes the trial gives it a new one.
    QCOMPARE(p.timer1.Period(), 1200);
    QCOMPARE(p.random.draws, 1);
}

void TestProcedureTest::responseStoresElapsedTime()
{
    FakePlatform p;
    StartAndWaitForDisc(p, Simple);
    p.random.script = {1.0f / 16};
    p.clock.Advance(230);
    Press(p, 1);

    QCOMPARE(p.test.State.Results[0], 230);
    QCOMPARE(p.test.State.TrialIndex, 1);
    QVERIFY(!p.test.State.AwaitingResponse);
    QVERIFY(!p.surface.DiscShowing());
    QCOMPARE(p.timer1.Period(), 1388);
    QCOMPARE(p.timer1.Due(), p.clock.Elapsed() + 1388);
    QVERIFY(p.messages.texts.empty());
}

void TestProcedureTest::onsetIsTheEndOfTheDrawing()
{
    FakePlatform p;
    p.random.script = {0.0f};
    p.surface.WhileDrawing = [&p] { p.clock.Advance(7); };
    p.test.StartTest(Simple);
    p.clock.Advance(1200);
    QVERIFY(p.surface.DiscShowing());
    QCOMPARE(p.clock.Elapsed(), 1207);
    QCOMPARE(p.test.State.StimulusTime, static_cast<std::int32_t>(100000 + 1207));
    QCOMPARE(p.timer2.Due(), 1207 + 500);

    p.clock.Advance(230);
    Press(p);
    QCOMPARE(p.test.State.Results[0], 230);
}

void TestProcedureTest::anyButtonCountsDuringTest_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("right") << 2;
    QTest::newRow("middle") << 4;
    QTest::newRow("extra") << 16;
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -32768;
}

void TestProcedureTest::anyButtonCountsDuringTest()
{
    QFETCH(int, button);
    FakePlatform p;
    StartAndWaitForDisc(p, Simple);
    p.clock.Advance(300);
    Press(p, button);
    QCOMPARE(p.test.State.Results[0], 300);
    QCOMPARE(p.test.State.TrialIndex, 1);

    // And with no disc showing it is a false reaction, not a new start:
    // a millisecond after the clear, which ends the disc's benefit of the doubt.
    p.clock.Advance(1);
    Press(p, button);
    QCOMPARE(p.test.State.FalseReactions, 1);
    QCOMPARE(p.test.State.TrialIndex, 1);
    QVERIFY(!p.test.State.DiscriminationMode);
}

void TestProcedureTest::timer2AfterResponseOnlyStopsItself()
{
    FakePlatform p;
    StartAndWaitForDisc(p, Simple);
    p.clock.Advance(100);
    Press(p);
    const int period1 = p.timer1.Period();
    const auto due1 = p.timer1.Due();
    const int draws = p.random.draws;

    p.clock.Advance(400); // Timer2's tick, 500 ms after the disc
    QCOMPARE(p.timer2.Ticks, 1);
    QVERIFY(!p.timer2.Running());
    QCOMPARE(p.timer1.Period(), period1);
    QCOMPARE(p.timer1.Due(), due1);
    QCOMPARE(p.random.draws, draws);
    QCOMPARE(p.test.State.TrialIndex, 1);
}

void TestProcedureTest::responseWindowClosesTrial_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<float>("colourDraw");
    QTest::addColumn<int>("stored");
    QTest::newRow("simple miss") << Simple << 0.0f << 500;
    QTest::newRow("yellow miss") << Discrimination << YellowDraw << 500;
    QTest::newRow("just below threshold is yellow") << Discrimination << 0.49999997f << 500;
    QTest::newRow("red let pass") << Discrimination << RedDraw << -1;
    QTest::newRow("threshold is red") << Discrimination << 0.5f << -1;
}

void TestProcedureTest::responseWindowClosesTrial()
{
    QFETCH(int, button);
    QFETCH(float, colourDraw);
    QFETCH(int, stored);
    FakePlatform p;
    ScriptFirstDisc(p, button, colourDraw);
    p.random.script.push_back(0.5f);
    p.test.State.Results.fill(7);
    p.test.StartTest(static_cast<std::int16_t>(button));
    QVERIFY(p.WaitForDisc());

    p.clock.Advance(499);
    QVERIFY(p.surface.DiscShowing());
    p.clock.Advance(1);

    QVERIFY(!p.surface.DiscShowing());
    QVERIFY(!p.test.State.AwaitingResponse);
    QVERIFY(!p.timer2.Running());
    QCOMPARE(p.timer1.Period(), 2700);
    QCOMPARE(p.timer1.Due(), p.clock.Elapsed() + 2700);
    if (stored < 0) {
        QCOMPARE(p.test.State.TrialIndex, 0);
        QCOMPARE(p.test.State.Results[0], 7);
    } else {
        QCOMPARE(p.test.State.TrialIndex, 1);
        QCOMPARE(p.test.State.Results[0], stored);
    }
    QCOMPARE(p.test.State.FalseReactions, 0);
    QVERIFY(p.messages.texts.empty());
}

void TestProcedureTest::pressOnDiscStillShown_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<float>("colourDraw");
    QTest::addColumn<int>("answer");     // ms after the onset; -1 none
    QTest::addColumn<bool>("tickFirst"); // Timer2's tick handled before the press
    QTest::addColumn<int>("made");       // ms after the onset; -1 untold
    QTest::addColumn<int>("stored");     // Results[0]; -1 nothing
    QTest::addColumn<bool>("premature");
    QTest::addColumn<int>("unseen"); // the surface's ShownWithin
    // Every clear is on the screen 14 ms after it began, as at 60 Hz; or it
    // returns then, and a compositor shows it unseen up to `unseen` later.
    QTest::newRow("miss, made as the tick came")
        << Simple << 0.f << -1 << true << 500 << 500 << false << 0;
    QTest::newRow("miss, made before the clear showed")
        << Simple << 0.f << -1 << true << 507 << 500 << false << 0;
    QTest::newRow("miss, made as the clear showed")
        << Simple << 0.f << -1 << true << 514 << 500 << false << 0;
    QTest::newRow("miss, made after the clear showed")
        << Simple << 0.f << -1 << true << 515 << 500 << true << 0;
    QTest::newRow("miss, press time untold, read as the clear showed")
        << Simple << 0.f << -1 << true << -1 << 500 << false << 0;
    QTest::newRow("yellow miss, made before the clear showed")
        << Discrimination << YellowDraw << -1 << true << 507 << 500 << false << 0;
    QTest::newRow("red let pass, made before the clear showed")
        << Discrimination << RedDraw << -1 << true << 507 << -1 << false << 0;
    QTest::newRow("made after the window, handled before its tick")
        << Simple << 0.f << -1 << false << 503 << 500 << false << 0;
    QTest::newRow("red, made after the window, handled before its tick")
        << Discrimination << RedDraw << -1 << false << 503 << -1 << false << 0;
    QTest::newRow("answered, again before the clear showed")
        << Simple << 0.f << 230 << true << 240 << 230 << false << 0;
    QTest::newRow("answered, again after the clear showed")
        << Simple << 0.f << 230 << true << 245 << 230 << true << 0;
    QTest::newRow("shown unseen: miss, made within the bound after the clear's return")
        << Simple << 0.f << -1 << true << 554 << 500 << false << 40;
    QTest::newRow("shown unseen: miss, made after the bound")
        << Simple << 0.f << -1 << true << 555 << 500 << true << 40;
    QTest::newRow("shown unseen: answered, again within the bound")
        << Simple << 0.f << 230 << true << 284 << 230 << false << 40;
}

void TestProcedureTest::pressOnDiscStillShown()
{
    QFETCH(int, button);
    QFETCH(float, colourDraw);
    QFETCH(int, answer);
    QFETCH(bool, tickFirst);
    QFETCH(int, made);
    QFETCH(int, stored);
    QFETCH(bool, premature);
    QFETCH(int, unseen);
    FakePlatform p;
    p.surface.shownWithin = static_cast<unsigned>(unseen);
    ScriptFirstDisc(p, button, colourDraw);
    p.test.State.Results.fill(7);
    StartAndWaitForDisc(p, button);
    const auto onset = static_cast<std::uint32_t>(p.test.State.StimulusTime);
    const std::int64_t shownAt = p.clock.Elapsed();
    p.surface.WhileClearing = [&p] { p.clock.Advance(14); };
    if (answer >= 0) {
        p.clock.Advance(answer);
        Press(p);
    }
    // The press reaches us once the clear is on the screen; untold, it is
    // read then.
    const std::optional<std::uint32_t> madeAt =
        made < 0 ? std::nullopt
                 : std::optional<std::uint32_t>(onset + static_cast<std::uint32_t>(made));
    if (tickFirst) {
        p.clock.AdvanceUntil([&] { return p.clock.Elapsed() >= shownAt + std::max(made, 500); });
        p.test.OnWindowPress(1, madeAt);
    } else {
        // The tick is still in the event loop's queue as the press is handled.
        const auto tick = p.timer2.OnTick;
        p.timer2.OnTick = nullptr;
        p.clock.Advance(made + 1);
        p.test.OnWindowPress(1, madeAt);
        tick();
    }

    QCOMPARE(p.test.State.FalseReactions, premature ? 1 : 0);
    QCOMPARE(p.messages.texts.size(), premature ? 1u : 0u);
    QCOMPARE(p.test.State.TrialIndex, stored < 0 ? 0 : 1);
    QCOMPARE(p.test.State.Results[0], stored < 0 ? 7 : stored);
    QVERIFY(!p.test.State.AwaitingResponse);
    QVERIFY(!p.surface.DiscShowing());
    QVERIFY(p.timer1.Running()); // the next disc comes
}

void TestProcedureTest::prematurePressShowsMessageAndReschedules()
{
    FakePlatform p;
    p.test.StartTest(Simple);
    p.clock.Advance(1000);
    bool timer1StoppedWhileOpen = false;
    p.messages.WhileOpen = [&] {
        timer1StoppedWhileOpen = !p.timer1.Active() && p.timer1.Period() == 0;
        p.clock.Advance(5000); // the person reads the message for a while
    };
    p.random.script = {0.0f};
    Press(p);

    QCOMPARE(p.messages.texts,
             std::vector<std::string>{"Zu früh reagiert! Falschreaktion 1. Testabbruch bei 3!"});
    QVERIFY(timer1StoppedWhileOpen);
    QVERIFY(!p.surface.DiscShowing()); // no disc while the message was open
    QCOMPARE(p.test.State.FalseReactions, 1);
    QCOMPARE(p.test.State.TrialIndex, 0);
    // Dismissed: the next disc follows the new delay from now.
    QVERIFY(p.timer1.Running());
    QCOMPARE(p.timer1.Due(), p.clock.Elapsed() + 1200);
    p.clock.Advance(1199);
    QVERIFY(!p.surface.DiscShowing());
    p.clock.Advance(1);
    QVERIFY(p.surface.DiscShowing());
}

void TestProcedureTest::wrongColourPressShowsMessageAndStoresNothing()
{
    FakePlatform p;
    p.random.script = {0.0f, RedDraw};
    p.test.State.Results.fill(7);
    StartAndWaitForDisc(p, Discrimination);
    QCOMPARE(p.surface.discs[0].fill, Red);
    bool clearedBeforeMessage = false;
    p.messages.WhileOpen = [&] { clearedBeforeMessage = !p.surface.DiscShowing(); };
    p.clock.Advance(200);
    Press(p);

    QCOMPARE(p.messages.texts,
             std::vector<std::string>{
                 "Reaktion auf die falsche Farbe! Falschreaktion 1. Testabbruch bei 3!"});
    QVERIFY(clearedBeforeMessage);
    QCOMPARE(p.test.State.FalseReactions, 1);
    QCOMPARE(p.test.State.TrialIndex, 0);
    QCOMPARE(p.test.State.Results[0], 7);
    QVERIFY(!p.test.State.AwaitingResponse);
    QVERIFY(p.timer1.Running());
    QCOMPARE(p.timer1.Due(), p.clock.Elapsed() + StimulusDelay(p.random.fallback));
}

void TestProcedureTest::timer2DuringWrongColourMessage()
{
    FakePlatform p;
    p.random.script = {0.0f, RedDraw};
    StartAndWaitForDisc(p, Discrimination);
    bool awaitingWhenOpened = false;
    int discsDuringMessage = -1;
    p.messages.WhileOpen = [&] {
        awaitingWhenOpened = p.test.State.AwaitingResponse;
        p.random.script = {0.0f}; // the draw of the tick's ScheduleNextStimulus
        p.clock.Advance(3000);
        discsDuringMessage = static_cast<int>(p.surface.discs.size());
        // The tick closed the red trial: Timer2 stopped, Timer1 has a period but stays off.
        QCOMPARE(p.timer2.Ticks, 1);
        QVERIFY(!p.timer2.Running());
        QVERIFY(!p.timer1.Active());
        QCOMPARE(p.timer1.Period(), 1200);
        QVERIFY(!p.test.State.AwaitingResponse);
        QCOMPARE(p.test.State.TrialIndex, 0);
        p.random.script = {1.0f / 16};
    };
    p.clock.Advance(100);
    Press(p);

    QVERIFY(awaitingWhenOpened);
    QCOMPARE(discsDuringMessage, 0);
    QCOMPARE(p.messages.texts.size(), size_t(1));
    QCOMPARE(p.test.State.TrialIndex, 0);
    QCOMPARE(p.test.State.FalseReactions, 1);
    // The press handler finishes its own steps afterwards.
    QVERIFY(p.timer1.Running());
    QCOMPARE(p.timer1.Period(), 1388);
    QCOMPARE(p.timer1.Due(), p.clock.Elapsed() + 1388);
}

void TestProcedureTest::timer2DuringAbortMessage()
{
    FakePlatform p;
    p.test.StartTest(Discrimination);
    Press(p); // two premature presses first
    Press(p);
    p.random.script = {RedDraw};
    QVERIFY(p.WaitForDisc());
    int ticksWhileOpen = 0;
    p.messages.WhileOpen = [&] {
        p.clock.Advance(1000);
        ticksWhileOpen = p.timer2.Ticks;
        QVERIFY(!p.test.State.AwaitingResponse);
        QVERIFY(!p.timer1.Active());
    };
    Press(p);

    QCOMPARE(ticksWhileOpen, 1);
    QCOMPARE(p.messages.texts.back(), AbortMessage);
    QCOMPARE(p.messages.texts.size(), size_t(3));
    QCOMPARE(p.test.State.TrialIndex, -1);
    QVERIFY(!p.test.State.AwaitingResponse);
    QVERIFY(!p.timer1.Running());
    QVERIFY(!p.timer2.Running());
    QVERIFY(p.label1.visible);
    QVERIFY(!p.label2.visible);
    p.clock.Advance(10000);
    QVERIFY(!p.surface.DiscShowing());
}

void TestProcedureTest::thirdFalseReactionAborts_data()
{
    // P: premature press; W: press on a red disc; Y: answered yellow disc.
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("messages");
    const QString p1 = "Zu früh reagiert! Falschreaktion 1. Testabbruch bei 3!";
    const QString p2 = "Zu früh reagiert! Falschreaktion 2. Testabbruch bei 3!";
    const QString w1 = "Reaktion auf die falsche Farbe! Falschreaktion 1. Testabbruch bei 3!";
    const QString w2 = "Reaktion auf die falsche Farbe! Falschreaktion 2. Testabbruch bei 3!";
    const QString abort = "3 falsche Reaktionen. Test wird abgebrochen!";
    QTest::newRow("simple: three premature") << Simple << "PPP" << QStringList{p1, p2, abort};
    QTest::newRow("simple: responses between") << Simple << "PYPYP" << QStringList{p1, p2, abort};
    QTest::newRow("discrimination: three premature")
        << Discrimination << "PPP" << QStringList{p1, p2, abort};
    QTest::newRow("discrimination: three wrong colour")
        << Discrimination << "WWW" << QStringList{w1, w2, abort};
    QTest::newRow("discrimination: mixed, ends on red")
        << Discrimination << "PWYW" << QStringList{p1, w2, abort};
    QTest::newRow("discrimination: mixed, ends premature")
        << Discrimination << "WYPP" << QStringList{w1, p2, abort};
    // The wrong-colour press cleared its disc: what the answered one before
    // it left behind has no say over the presses after it.
    QTest::newRow("discrimination: answered, wrong colour, then premature")
        << Discrimination << "YWPP" << QStringList{w1, p2, abort};
}

void TestProcedureTest::thirdFalseReactionAborts()
{
    QFETCH(int, button);
    QFETCH(QString, events);
    QFETCH(QStringList, messages);
    FakePlatform p;
    p.test.StartTest(static_cast<std::int16_t>(button));
    int responses = 0;
    for (const QChar e : events) {
        if (e == 'P') {
            QVERIFY(!p.surface.DiscShowing());
            p.clock.Advance(1); // past the last clear
            Press(p);
            continue;
        }
        if (button == Discrimination) // the disc's colour is drawn at its tick
            p.random.script = {e == 'W' ? RedDraw : YellowDraw};
        QVERIFY(p.WaitForDisc());
        p.clock.Advance(250);
        Press(p);
        if (e == 'Y')
            ++responses;
    }

    QStringList seen;
    for (const std::string &t : p.messages.texts)
        seen << QString::fromStdString(t);
    QCOMPARE(seen, messages);
    QCOMPARE(p.test.State.TrialIndex, -1);
    QVERIFY(!p.test.State.AwaitingResponse);
    QVERIFY(!p.timer1.Running());
    QVERIFY(!p.timer2.Running());
    QVERIFY(p.label1.visible);
    QVERIFY(!p.label2.visible);
    QVERIFY(p.label2.caption.empty());
    for (int i = 0; i < responses; ++i)
        QCOMPARE(p.test.State.Results[i], 250);
    p.clock.Advance(10000);
    QVERIFY(!p.surface.DiscShowing());
}

void TestProcedureTest::testAfterAbortStartsAfresh()
{
    FakePlatform p;
    p.test.StartTest(Simple);
    Press(p);
    Press(p);
    Press(p);
    QCOMPARE(p.test.State.TrialIndex, -1);

    Press(p, 2); // while idle a press on the window starts a test
    QCOMPARE(p.test.State.TrialIndex, 0);
    QVERIFY(p.test.State.DiscriminationMode);
    QCOMPARE(p.test.State.FalseReactions, 0);
    Press(p);
    QCOMPARE(p.test.State.FalseReactions, 1);
    QCOMPARE(p.messages.texts.back(), PrematureMessage(1));
}

void TestProcedureTest::ticksWhileIdleStopTimers()
{
    FakePlatform p;
    p.timer1.SetPeriod(1000);
    p.timer2.SetPeriod(500);
    p.test.OnStimulusTimer();
    QVERIFY(!p.timer1.Running());
    QVERIFY(!p.timer2.Running());
    QVERIFY(!p.surface.DiscShowing());

    p.timer1.SetPeriod(1000);
    p.timer2.SetPeriod(500);
    p.test.OnResponseWindowTimer();
    QVERIFY(!p.timer1.Running());
    QVERIFY(!p.timer2.Running());
    QCOMPARE(p.test.State.TrialIndex, -1);
}

void TestProcedureTest::twentyFifthResultShowsResults_data()
{
    QTest::addColumn<bool>("byPress");
    QTest::newRow("by a press") << true;
    QTest::newRow("by the response window") << false;
}

void TestProcedureTest::twentyFifthResultShowsResults()
{
    QFETCH(bool, byPress);
    FakePlatform p;
    p.test.StartTest(Simple);
    for (int i = 0; i < 24; ++i) {
        QVERIFY(p.WaitForDisc());
        p.clock.Advance(300 - i);
        Press(p);
    }
    QVERIFY(p.WaitForDisc());
    if (byPress) {
        p.clock.Advance(250);
        Press(p);
    } else {
        p.clock.Advance(500);
    }

    QCOMPARE(p.test.State.TrialIndex, -1);
    QVERIFY(!p.test.State.AwaitingResponse);
    QVERIFY(!p.timer1.Running());
    QVERIFY(!p.timer2.Running());
    QVERIFY(p.label1.visible);
    QVERIFY(p.label2.visible);
    QCOMPARE(p.surface.lines.size(), size_t(25)); // the chart stays
    QVERIFY(!p.surface.DiscShowing());
    const std::int16_t last = byPress ? 250 : 500;
    QCOMPARE(p.test.State.Results[0], byPress ? 250 : 277);
    QCOMPARE(p.test.State.Results[24], byPress ? 300 : last);
    QVERIFY(std::is_sorted(p.test.State.Results.begin(), p.test.State.Results.end()));
    p.clock.Advance(10000);
    QVERIFY(!p.surface.DiscShowing());
}

void TestProcedureTest::wholeSimpleTest()
{
    FakePlatform p;
    p.test.StartTest(Simple);
    int discs = 0;
    while (p.test.State.TrialIndex >= 0) {
        QVERIFY(p.WaitForDisc());
        QCOMPARE(p.surface.discs[0].fill, Red);
        ++discs;
        // Every third disc is missed, the rest answered after 200 + disc ms.
        if (discs % 3 == 0)
            p.clock.Advance(500);
        else {
            p.clock.Advance(200 + discs);
            Press(p);
        }
        QVERIFY(discs <= 25);
    }
    QCOMPARE(discs, 25);
    QVERIFY(p.messages.texts.empty());
    QCOMPARE(p.test.State.Results[0], 201);
    QCOMPARE(p.test.State.Results[16], 225);
    for (int i = 17; i < 25; ++i)
        QCOMPARE(p.test.State.Results[i], 500);
    QCOMPARE(p.label2.caption.substr(0, 10), std::string("201  202  "));
}

void TestProcedureTest::wholeDiscriminationTest()
{
    FakePlatform p;
    p.test.StartTest(Discrimination);
    int yellow = 0, red = 0;
    std::vector<int> expected;
    while (p.test.State.TrialIndex >= 0) {
        const bool nextRed = (yellow + red) % 2 == 1;
        p.random.script = {nextRed ? RedDraw : YellowDraw, 0.5f};
        QVERIFY(p.WaitForDisc());
        QCOMPARE(p.surface.discs[0].fill, nextRed ? Red : Yellow);
        if (nextRed) {
            ++red;
            p.clock.Advance(500); // let pass
        } else if (++yellow % 5 == 0) {
            p.clock.Advance(500);
            expected.push_back(500);
        } else {
            p.clock.Advance(150 + yellow);
            expected.push_back(150 + yellow);
            Press(p);
        }
        QVERIFY(yellow <= 25);
    }
    QCOMPARE(yellow, 25);
    QCOMPARE(red, 24);
    QVERIFY(p.messages.texts.empty());
    std::sort(expected.begin(), expected.end());
    for (int i = 0; i < 25; ++i)
        QCOMPARE(p.test.State.Results[i], expected[i]);
}

void TestProcedureTest::elapsedResult_data()
{
    QTest::addColumn<quint32>("from");
    QTest::addColumn<quint32>("to");
    QTest::addColumn<int>("result");
    QTest::newRow("ordinary") << 100000u << 100230u << 230;
    QTest::newRow("same tick") << 5u << 5u << 0;
    QTest::newRow("across 2^31") << 0x7FFFFF00u << 0x80000010u << 0x110;
    QTest::newRow("across the wrap") << 0xFFFFFFF0u << 0x00000010u << 0x20;
    QTest::newRow("largest result") << 0u << 32767u << 32767;
    QTest::newRow("too long is clamped") << 0u << 40000u << 32767;
    QTest::newRow("far too long is clamped") << 0xFFFFFF00u << 0x7FFFFFFFu << 32767;
}

void TestProcedureTest::elapsedResult()
{
    QFETCH(quint32, from);
    QFETCH(quint32, to);
    QFETCH(int, result);
    QCOMPARE(ElapsedResult(static_cast<std::int32_t>(from), static_cast<std::int32_t>(to)), result);
}

void TestProcedureTest::responseAcrossCounterWrap()
{
    FakePlatform p(0xFFFFFFFFu - 1300);
    p.random.script = {0.0f};
    StartAndWaitForDisc(p, Simple);
    p.clock.Advance(250);
    QVERIFY(p.clock.timeGetTime() < 1000); // the counter has wrapped
    Press(p);
    QCOMPARE(p.test.State.Results[0], 250);
}

QTEST_GUILESS_MAIN(TestProcedureTest)
#include "tst_testprocedure.moc"
