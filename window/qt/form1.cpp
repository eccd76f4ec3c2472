#include "form1.h"

#include "design.h"
#include "layout.h"
#include "texts.h"

#include <QCloseEvent>
#include <QCoreApplication>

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
      messages(this), presses(Test, [this] { return messages.Open(); })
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
    Timer2.CountFrom = [this] { return TakeShownMoment(); };
    Timer1.OnTick = [this] { Test.OnStimulusTimer(); };
    Timer2.OnTick = [this] { Test.OnResponseWindowTimer(); };
    Label1.OnPress = [this](std::int16_t button) { presses.Label1Press(button); };
    Label2.OnPress = PressRouting::Label2Press;
    OnPress = [this](std::int16_t button) { presses.WindowPress(button); };
    OnSecondPress = [this](std::int16_t button) { presses.SecondPress(button); };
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
    zappomat::LayOutControls(*this, Label1, Label2);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Nothing to save and nothing to ask: closing ends the program.
    event->accept();
    QCoreApplication::exit(0);
}

} // namespace zappomat
