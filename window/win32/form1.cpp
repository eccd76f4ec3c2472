#include "form1.h"

#include "design.h"
#include "layout.h"
#include "texts.h"

namespace zappomat {

namespace {

void SetUp(LabelWindow &label, const design::LabelDesign &d, const std::string &caption)
{
    label.SetCaption(caption);
    label.SetLeft(d.left);
    label.SetTop(d.top);
    label.SetWidth(d.width);
    label.SetHeight(d.height);
    label.SetColours(d.text, d.background);
    label.SetFont(d.font, d.points);
    label.SetVisible(d.visible);
}

Rgb FromColorref(COLORREF c)
{
    return static_cast<Rgb>(GetRValue(c)) << 16 | static_cast<Rgb>(GetGValue(c)) << 8
           | GetBValue(c);
}

} // namespace

Form1::Form1()
    : SurfaceWindow(design::Caption, SIZE{design::ClientWidth, design::ClientHeight}),
      Timer2(Timers()), Timer1(Timers()), Label1(*this), Label2(*this),
      Test(Controls{*this, Label1, Label2, Timer1, Timer2, messages, Ticks(), random, numbers}),
      messages(Handle()), presses(Test, [this] { return messages.Open(); })
{
    SetBackgroundColour(design::Background);
    SetForegroundColour(FromColorref(GetSysColor(COLOR_WINDOWTEXT)));
    SetLineWidth(design::LineWidth);
    SetFillColour(design::FillColour);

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
    OnDpiChange = [this](double scale) {
        Label1.Rescale(scale);
        Label2.Rescale(scale);
    };
    // Nothing to save and nothing to ask: closing ends the program, a
    // message box open or not.
    OnClose = [] { ExitProcess(0); };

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

} // namespace zappomat
