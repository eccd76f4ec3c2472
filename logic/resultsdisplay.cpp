/*
 * Ends a finished test by turning the stored results into a sorted chart and a text, then going
 * idle.
 */
#include "testprocedure.h"

#include "resulttext.h"

namespace zappomat {

void TestProcedure::ShowResults()
{
    c.Form1.ClearSurface();
    StopTimers();
    // Sorted before both uses: the chart and ResultText read State.Results in ascending order.
    SortResults(State.Results);
    DrawResultChart();
    c.Label2.SetCaption(ResultText(State.Results, c.Numbers.DecimalSeparator()));
    c.Label2.SetVisible(true);
    c.Label1.SetVisible(true);
    State.TrialIndex = -1;
}

void TestProcedure::DrawResultChart()
{
    // Black in not-copy-pen shows white on the black background.
    c.Form1.SetRasterMode(RasterMode::NotCopyPen);
    for (int i = 0; i < TrialCount; ++i) {
        // Odd multiples of a 52nd of the width W: W/52 for the first line, 49W/52 for the last.
        const double x = (0.5 + i) * c.Form1.WindowWidth() / 52 * 2;
        const double base = static_cast<double>(c.Form1.SurfaceHeight()) - c.Label2.Height();
        c.Form1.DrawLine(x, base - State.Results[i] * 10, x, base, Black);
    }
    c.Form1.SetRasterMode(RasterMode::CopyPen);
}

} // namespace zappomat
