#pragma once

#include "labelwindow.h"
#include "localenumberformat.h"
#include "messageboxwindow.h"
#include "pressrouting.h"
#include "randomsequence.h"
#include "surfacewindow.h"
#include "testprocedure.h"
#include "threadtimer.h"

namespace zappomat {

// The program's one window on Windows: its drawing surface, two labels and
// two timers, and the routing of their events to the test procedure.
class Form1 : public SurfaceWindow {
public:
    Form1();

    void OnLoad();
    void LayOutControls();

    // Controls in creation order.
    ThreadTimer Timer2;
    ThreadTimer Timer1;
    LabelWindow Label1;
    LabelWindow Label2;

    TestProcedure Test;

private:
    MessageBoxWindow messages;
    RandomSequence random;
    LocaleNumberFormat numbers;
    PressRouting presses;
};

} // namespace zappomat
