/*
 * Opens desks that own their X server: XDesk starts a server in its constructor, takes the display
 * name from it and hands both to the base class, which connects to it. The functions at the end
 * differ only in the window manager they ask for, an empty name meaning none.
 */
#include "xdesk.h"

#include "x11session.h"
#include "xserverdesk.h"
#include "xvfb.h"

#include <memory>

namespace bench {

namespace {

// An X server of the desk's own: a bare Xvfb, or one under the window
// manager `wm`.
class XDesk : public XServerDesk {
public:
    XDesk(const std::string &wanted, const std::string &wm)
    {
        if (wm.empty()) {
            auto server = std::make_shared<Xvfb>(wanted);
            display = server->Name();
            // The pointer turns into a shared_ptr<void> here but still runs Xvfb's own destructor.
            Watch(display, server);
        } else {
            auto session = std::make_shared<X11Session>(wanted, wm);
            display = session->Name();
            Watch(display, session);
        }
    }

    std::map<std::string, std::string> ProgramEnvironment() const override
    {
        // Without the platform setting, Qt could pick Wayland from the bench's own session.
        return {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}};
    }

private:
    std::string display;
};

} // namespace

std::unique_ptr<Desk> OpenBareX(const DeskSetting &setting)
{
    return std::make_unique<XDesk>(setting.xDisplay, "");
}

std::unique_ptr<Desk> OpenX11Mutter(const DeskSetting &setting)
{
    return std::make_unique<XDesk>(setting.xDisplay, "mutter");
}

std::unique_ptr<Desk> OpenX11Xfwm4(const DeskSetting &setting)
{
    return std::make_unique<XDesk>(setting.xDisplay, "xfwm4");
}

std::unique_ptr<Desk> OpenX11Picom(const DeskSetting &setting)
{
    return std::make_unique<XDesk>(setting.xDisplay, "picom");
}

} // namespace bench
