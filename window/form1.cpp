#include "form1.h"

#include "design.h"
#include "texts.h"

namespace zappomat {

namespace {

// The design face first, then faces with its metrics that Linux
// distributions ship, so that the result line fits the label's width.
QFont DesignFont(const design::LabelDesign &d)
{
    QFont font;
    font.setFamilies({QString::fromLatin1(d.font), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    font.setPointSizeF(d.points);
    font.setBold(true);
    return font;
}

void SetUp(LabelWidget &label, const design::LabelDesign &d, const std::string &caption)
{
    label.SetCaption(caption);
    label.SetLeft(d.left);
    label.SetTop(d.top);
    label.SetWidth(d.width);
    label.SetHeight(d.height);
    label.SetColours(d.text, d.background);
    label.setFont(DesignFont(d));
    label.SetVisible(d.visible);
}

} // namespace

Form1::Form1()
    : Label1(*this), Label2(*this),
      Test(Controls{*this, Label1, Label2, Timer1, Timer2, messages, Ticks(), random, numbers}),
      messages(this)
{
    setWindowTitle(QString::fromLatin1(design::Caption));
    SetBackgroundColour(design::Background);
    SetForegroundColour(static_cast<Rgb>(palette().color(QPalette::WindowText).rgb() & 0xFFFFFF));
    SetLineWidth(design::LineWidth);
    SetFillColour(design::FillColour);
    resize(static_cast<int>(design::ClientWidth / TwipsPerPixel),
           static_cast<int>(design::ClientHeight / TwipsPerPixel));

    Timer2.SetPeriod(0);
    Timer2.SetActive(true);
    Timer1.SetPeriod(0);
    Timer1.SetActive(true);
    SetUp(Label1, design::Label1, StartText);
    SetUp(Label2, design::Label2, design::Label2.caption);

    // The response window counts from the disc's reported onset, as the
    // result does: a press that reads as less than 500 ms is in time.
    Timer2.CountFrom = [this] { return ShownMoment(); };
    // An unanswered disc goes when its window closes: 500 ms on the screen.
    SetDiscLifetime(ResponseWindow);
    Timer1.OnTick = [this] { Test.OnStimulusTimer(); };
    Timer2.OnTick = [this] { Test.OnResponseWindowTimer(); };
    // While a message is open, presses on the window and its labels are
    // not delivered.
    Label1.OnPress = [this](std::int16_t button) {
        if (!messages.Open())
            Test.StartTest(button);
    };
    Label2.OnPress = [](std::int16_t) {};
    OnPress = [this](std::int16_t button) {
        if (!messages.Open())
            Test.OnWindowPress(button, PressMade());
    };
    // A habitual double click is one press, but a disc that awaits a
    // response takes whatever press comes.
    OnSecondPress = [this](std::int16_t button) {
        if (!messages.Open() && Test.State.AwaitingResponse)
            Test.OnWindowPress(button, PressMade());
    };
    OnResize = [this] { LayOutControls(); };

    OnLoad();
}

void Form1::OnLoad()
{
    Test.State.TrialIndex = -1;
    LayOutControls();
}

void Form1::LayOutControls()
{
    if (SurfaceHeight() < design::MinimumScale)
        SetSurfaceHeight(design::MinimumScale);
    if (SurfaceWidth() < design::MinimumScale)
        SetSurfaceWidth(design::MinimumScale);
    Label1.SetWidth(SurfaceWidth());
    Label1.SetHeight(SurfaceHeight() / 3);
    Label2.SetTop(SurfaceHeight() - Label2.Height());
    Label2.SetLeft(0);
    Label2.SetWidth(SurfaceWidth());
}

} // namespace zappomat
