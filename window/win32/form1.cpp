/*
 * Builds the Win32 window on the shared form setup, adding label rescaling on DPI changes and an
 * immediate process exit on close.
 */
#include "form1.h"

#include "design.h"
#include "formsetup.h"
#include "layout.h"

namespace zappomat {

namespace {

// COLORREF keeps red in its low byte, so the outer bytes change places: 0x00332211 becomes
// 0x112233.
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
    SetForegroundColour(FromColorref(GetSysColor(COLOR_WINDOWTEXT)));
    SetUpForm(*this, presses);
    OnDpiChange = [this](double scale) {
        Label1.Rescale(scale);
        Label2.Rescale(scale);
    };
    // Nothing to save and nothing to ask: closing ends the program, a
    // message box open or not.
    OnClose = [] { ExitProcess(0); };

    // Needs the label heights that SetUpForm gave: on a surface 8595 high, Label2's top becomes
    // 8595 - 495 = 8100.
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
