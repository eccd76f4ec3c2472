#include "presentationwait.h"

namespace zappomat {

// Late reports first: they tell whether the compositor answers at all.
void PresentationWait::TakeReports()
{
    requests.DispatchPending();
    requests.DropFeedback();
    requests.DropFrame();
}

bool PresentationWait::Probe()
{
    if (probesDone || !requests.OffersFeedback())
        return true;
    TakeReports();
    if (!wait.Probe()) {
        probesDone = true;
        return true;
    }
    // Without a surface yet, the next paint asks.
    requests.Ask(true);
    return false;
}

void PresentationWait::BeforeRepaint()
{
    probesDone = true;
    TakeReports();
    // No surface yet (the window not shown): nothing will be shown, and
    // the disc counts as shown once painted.
    const bool feedback = requests.OffersFeedback();
    if (requests.Ask(feedback))
        wait.Begin(feedback);
}

std::optional<std::uint32_t> PresentationWait::WaitUntilShown()
{
    if (!wait.Waiting())
        return std::nullopt;
    const std::uint32_t deadline = ticks.timeGetTime()
                                   + static_cast<std::uint32_t>(ReportBound.count());
    while (wait.Waiting() && requests.ReadUntil(deadline)) {
    }
    // A callback after the wait has nothing to tell; a feedback report
    // may still tell whether the compositor answers.
    requests.DropFrame();
    return wait.Finish();
}

} // namespace zappomat
