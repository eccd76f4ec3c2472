#pragma once

#include "screen.h"

#include <memory>
#include <optional>
#include <vector>

namespace bench {

// The robot's eyes and hand under mutter: every buffer of mutter's
// screencast of the disc's centre, each with the time mutter gives it, and
// presses through a virtual pointer of mutter's, whose events carry the
// time mutter gave them.
//
// After each paint of the output mutter paints the recorded area anew into
// a buffer, once its main loop is idle, and stamps the buffer then. With
// the output idle that is a fraction of a millisecond after the time it
// reports to its clients as the frame's presentation. While the output
// repaints, the idle moment can come late, after a client's next commit or
// even after the next paint: a buffer may then show a change before or
// after the frame that presented it.
//
// mutter keeps at most one buffer per refresh interval, measured from the
// last one it kept, and drops a paint that comes sooner; the next buffer
// then follows one interval later. A buffer's time is the
// presentation of the change it shows only where no paint can lie between
// it and the buffer before: a look is `presented` when the two are one
// refresh apart (and a little), or further apart than two refreshes and a
// little; otherwise the look counts as the robot's own, with the gap as its
// spread. A buffer whose stamp mutter was late to take shifts that gap too.
class MutterScreen : public Screen {
public:
    // `repaint`: from the first Aim on, a small window of the bench's own
    // draws at every refresh (Animation), so that the output repaints at
    // its refresh; Watch ends it.
    explicit MutterScreen(bool repaint);
    ~MutterScreen() override;
    MutterScreen(const MutterScreen &) = delete;
    MutterScreen &operator=(const MutterScreen &) = delete;

    void Aim(const Rect &window) override;
    void Refresh() override;
    Look Current() override;
    std::optional<Look> Next(double deadline) override;
    void Wait(double until) override;
    // The press's moment is its event's time.
    double Click(int button, double *spread) override;

    // The black area inside `within` on the newest frame, where the program
    // shows its client area; nothing if none is there.
    std::optional<Rect> BlackArea(const Rect &within);

    // Waits until the screen shows the desktop as it was when this screen
    // opened (no window), for FirstPainted.
    void Watch();
    // The first frame after `since` that differs from that desktop; nothing
    // if none comes before `deadline`.
    std::optional<double> FirstPainted(double since, double deadline);

    // Each buffer: from mutter's time for it to the bench having it (ms).
    const std::vector<double> &Receipt() const;

private:
    struct Cast;
    std::unique_ptr<Cast> c;
};

} // namespace bench
