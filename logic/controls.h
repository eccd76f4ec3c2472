#pragma once

#include "label.h"
#include "messagebox.h"
#include "numberformat.h"
#include "randomsource.h"
#include "surface.h"
#include "tickcounter.h"
#include "timer.h"

namespace zappomat {

// Everything the test procedure may touch outside its own state.
struct Controls {
    Surface &Form1;
    Label &Label1;
    Label &Label2;
    Timer &Timer1;
    Timer &Timer2;
    MessageBox &Messages;
    TickCounter &Ticks;
    RandomSource &Random;
    NumberFormat &Numbers;
};

} // namespace zappomat
