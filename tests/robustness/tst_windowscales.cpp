// The real window at the device pixel ratio that QT_SCALE_FACTOR or the
// output's scale (EXPECTED_RATIO, on a Wayland desktop) sets: the
// disc, the bars and the labels keep their sizes in twips, and they are
// drawn at device resolution, not scaled up from one pixel per twip-pixel.
#include "windowtesting.h"

#include "teststate.h"

#include <cmath>
#include <set>

using namespace zappomat;
using namespace zappomat::robustness;

namespace {

constexpr double Twips = 15;

// True unless the image is made of 2 x 2 blocks, as one scaled up from half
// the resolution would be.
bool HasDetailFinerThanTwoPixels(const QImage &image)
{
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p
                || image.pixel(x + 1, y + 1) != p)
                return true;
        }
    }
    return false;
}

std::set<Rgb> Colours(const QImage &image)
{
    std::set<Rgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colours.insert(At(image, x, y));
    }
    return colours;
}

} // namespace

class WindowScalesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnAnyWarning(); }

    void ratioIsTheScaleFactor();
    // Twips sizes: labels in device-independent pixels as at ratio 1.
    void labelsKeepTheirSize();
    // The disc's diameter follows its radius in twips, drawn sharp.
    void discKeepsItsSizeAndIsSharp();
    // Bars 5 pixels wide and 10 twips per ms, drawn sharp.
    void barsKeepTheirSizeAndAreSharp();

private:
    double ratio = 0;
};

void WindowScalesTest::ratioIsTheScaleFactor()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ratio = form.devicePixelRatioF();
    // The ratio Qt is asked for, or that of the output the window is on.
    const char *const given = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? "QT_SCALE_FACTOR"
                                                                           : "EXPECTED_RATIO";
    const double expected = qEnvironmentVariableIsSet(given)
                                ? qEnvironmentVariable(given).toDouble()
                                : 1.0;
    QCOMPARE(ratio, expected);
    QCOMPARE(Shot(form).size(), (QSizeF(792, 573) * ratio).toSize());
}

void WindowScalesTest::labelsKeepTheirSize()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(792, 573));
    QCOMPARE(form.Label1.geometry(), QRect(0, 0, 792, 191));
    QCOMPARE(form.Label2.geometry(), QRect(0, 540, 792, 33));
    QCOMPARE(form.SurfaceWidth(), 11880.0f);
    QCOMPARE(form.SurfaceHeight(), 8595.0f);
    // The start text is drawn inside its label, white on black.
    const QImage label = Shot(form.Label1);
    QCOMPARE(label.size(), (QSizeF(792, 191) * ratio).toSize());
    QVERIFY(Colours(label).contains(White));
}

void WindowScalesTest::discKeepsItsSizeAndIsSharp()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Test.StartTest(1);
    form.Test.OnStimulusTimer();
    const QImage shot = Shot(form);
    const QRect disc = ColourBox(shot, Red);

    const double radiusTwips = (form.SurfaceHeight() - 50.0) * form.WindowWidth()
                               / (form.WindowHeight() + form.WindowWidth()) / 2;
    // The outline, 5 pixels centred on the edge, covers 2.5 of them.
    const double diameter = 2 * (radiusTwips / Twips - 2.5) * ratio;
    QVERIFY2(std::abs(disc.width() - diameter) <= 2 && std::abs(disc.height() - diameter) <= 2,
             qPrintable(QStringLiteral("disc %1 x %2 device pixels, expected %3")
                            .arg(disc.width())
                            .arg(disc.height())
                            .arg(diameter)));
    QVERIFY(std::abs(disc.center().x() - 396 * ratio) <= 2);
    QVERIFY(std::abs(disc.center().y() - 286.5 * ratio) <= 2);
    // Only the disc's and the background's colours: nothing smoothed.
    const QImage area = shot.copy(disc.adjusted(-8, -8, 8, 8));
    QCOMPARE(Colours(area), (std::set<Rgb>{Black, Red}));
    if (ratio >= 2)
        QVERIFY(HasDetailFinerThanTwoPixels(area));
}

void WindowScalesTest::barsKeepTheirSizeAndAreSharp()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Test.StartTest(1);
    for (int i = 0; i < TrialCount; ++i) {
        form.Test.OnStimulusTimer();
        form.Test.OnResponseWindowTimer();
    }
    const QImage shot = Shot(form);
    // The first bar, centred at 0.5/26 of the window's width, between the
    // start label above and the result label below.
    const int centre = static_cast<int>(0.5 * form.frameGeometry().width() / 26 * ratio);
    const int top = static_cast<int>(195 * ratio);
    const int base = static_cast<int>(540 * ratio);
    const QImage bar = shot.copy(centre - 12, top, 25, base - top);
    const QRect white = ColourBox(bar, White);
    QVERIFY2(std::abs(white.width() - 5 * ratio) <= 1, qPrintable(QString::number(white.width())));
    QVERIFY2(std::abs(white.height() - 5000 / Twips * ratio) <= 2,
             qPrintable(QString::number(white.height())));
    QCOMPARE(white.bottom(), bar.height() - 1);
    QCOMPARE(Colours(bar), (std::set<Rgb>{Black, White}));
    QVERIFY(Colours(Shot(form.Label2)).contains(White));
}

QTEST_MAIN(WindowScalesTest)
#include "tst_windowscales.moc"
