#pragma once

#include "design.h"
#include "pressrouting.h"
#include "texts.h"

#include <cstdint>
#include <string>

namespace zappomat {

template <class FormLabel>
void SetUpLabel(FormLabel &label, const design::LabelDesign &d, const std::string &caption)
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

// Every front end's Form1 as the design has it, with its events routed to
// the test procedure: the surface's colours and line, both timers off,
// the labels, and the handlers.
template <class Form> void SetUpForm(Form &form, PressRouting &presses)
{
    form.SetBackgroundColour(design::Background);
    form.SetLineWidth(design::LineWidth);
    form.SetFillColour(design::FillColour);

    form.Timer2.SetPeriod(0);
    form.Timer2.SetActive(true);
    form.Timer1.SetPeriod(0);
    form.Timer1.SetActive(true);
    SetUpLabel(form.Label1, design::Label1, StartText);
    SetUpLabel(form.Label2, design::Label2, design::Label2.caption);

    // The response window counts from the disc's reported onset, as the
    // result does: a press that reads as less than 500 ms is in time.
    form.Timer2.CountFrom = [&form] { return form.ShownMoment(); };
    form.Timer1.OnTick = [&form] { form.Test.OnStimulusTimer(); };
    form.Timer2.OnTick = [&form] { form.Test.OnResponseWindowTimer(); };
    form.Label1.OnPress = [&presses](std::int16_t button) { presses.Label1Press(button); };
    form.Label2.OnPress = PressRouting::Label2Press;
    // The window's presses carry the moment they were made, to tell a press
    // on a disc still on the screen from one after it.
    form.OnPress = [&form, &presses](std::int16_t button) {
        presses.WindowPress(button, form.PressMade());
    };
    form.OnSecondPress = [&form, &presses](std::int16_t button) {
        presses.SecondPress(button, form.PressMade());
    };
    form.OnResize = [&form] { form.LayOutControls(); };
}

// The form's load: idle, its controls laid out.
template <class Form> void LoadForm(Form &form)
{
    form.Test.State.TrialIndex = -1;
    form.LayOutControls();
}

} // namespace zappomat
