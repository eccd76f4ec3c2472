#pragma once

#include "desk.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace bench {

class ShmGrab;
class XScreen;

// What every desk on an X server of its own shares: the robot's eyes and
// hand there, the program's window found by its process, and start-ups
// timed to the window's first painted frame.
class XServerDesk : public Desk {
public:
    XServerDesk();
    ~XServerDesk() override;
    XServerDesk(const XServerDesk &) = delete;
    XServerDesk &operator=(const XServerDesk &) = delete;

    Screen &Eyes() override;
    std::optional<Rect> WindowOf(pid_t pid) override;
    // The first frame is the first look at the window's area that shows a
    // pixel other than the black root behind it.
    std::pair<pid_t, double> StartTimed(const std::string &path) override;
    std::vector<double> PressDelivery() override;
    std::vector<double> FrameReceipt() const override { return {}; }

protected:
    // Once the X server on `display` runs; `running` keeps it, and whatever
    // else the desk runs on it, until the robot's connection to it is gone.
    void Watch(const std::string &display, std::shared_ptr<void> running);

private:
    std::shared_ptr<void> server; // goes last
    std::unique_ptr<XScreen> eyes;
    std::unique_ptr<ShmGrab> grab; // made beforehand, so that only looking happens
};

} // namespace bench
