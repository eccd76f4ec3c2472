#pragma once

#include "labelwidget.h"
#include "modalmessage.h"
#include "precisetimer.h"
#include "pressrouting.h"
#include "randomsequence.h"
#include "surfacewidget.h"
#include "systemnumberformat.h"
#include "testprocedure.h"

namespace zappomat {

// The program's one window: its drawing surface, two labels and two
// timers, and the routing of their events to the test procedure.
class Form1 : public SurfaceWidget {
public:
    Form1();

    void OnLoad();
    void LayOutControls();

    // Controls in creation order.
    PreciseTimer Timer2;
    PreciseTimer Timer1;
    LabelWidget Label1;
    LabelWidget Label2;

    TestProcedure Test;

private:
    ModalMessage messages;
    PressRouting presses;
    RandomSequence random;
    SystemNumberFormat numbers;
};

} // namespace zappomat
