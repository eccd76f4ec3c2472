#include "form1.h"

#include "design.h"
#include "formsetup.h"
#include "layout.h"

namespace zappomat {

Form1::Form1()
    : Label1(*this), Label2(*this),
      Test(Controls{*this, Label1, Label2, Timer1, Timer2, messages, Ticks(), random, numbers}),
      messages(this), presses(Test, [this] { return messages.Open(); })
{
    setWindowTitle(QString::fromLatin1(design::Caption));
    SetForegroundColour(static_cast<Rgb>(palette().color(QPalette::WindowText).rgb() & 0xFFFFFF));
    resize(static_cast<int>(design::ClientWidth / TwipsPerPixel),
           static_cast<int>(design::ClientHeight / TwipsPerPixel));
    SetUpForm(*this, presses);
    // The window's presses carry the moment they were made, to tell a press
    // on a disc still on the screen from one after it.
    OnPress = [this](std::int16_t button) { presses.WindowPress(button, PressMade()); };
    OnSecondPress = [this](std::int16_t button) { presses.SecondPress(button, PressMade()); };
    // An unanswered disc goes when its window closes: 500 ms on the screen.
    SetDiscLifetime(ResponseWindow);

    OnLoad();
}

void Form1::OnLoad()
{
    LoadForm(*this);
}

void Form1::LayOutControls()
{
    zappomat::LayOutControls(*this, Label1, Label2);
}

} // namespace zappomat
