/*
 * Builds the Qt window: the constructor sets what is particular to Qt, SetUpForm wires the events,
 * and OnLoad then lays out the labels.
 */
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
    // The mask drops the alpha byte that QRgb carries on top, leaving 0xRRGGBB.
    SetForegroundColour(static_cast<Rgb>(palette().color(QPalette::WindowText).rgb() & 0xFFFFFF));
    resize(static_cast<int>(design::ClientWidth / TwipsPerPixel),
           static_cast<int>(design::ClientHeight / TwipsPerPixel));
    SetUpForm(*this, presses);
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
    // Unqualified, the name would find this member, which takes no arguments.
    zappomat::LayOutControls(*this, Label1, Label2);
}

} // namespace zappomat
