#include "winedesk.h"

#include "wineprefix.h"
#include "winereader.h"
#include "xserverdesk.h"
#include "xvfb.h"

#include <memory>

namespace bench {

namespace {

// Without a window manager Wine maps a window's client area alone as an X
// window, and sets its _NET_WM_PID to the process the bench started.
class WineDesk : public XServerDesk {
public:
    WineDesk() : wine(std::make_shared<Wine>()) { Watch(wine->server.Name(), wine); }

    std::unique_ptr<ResultReader> Reader() override
    {
        return std::make_unique<WineReader>(ZAPPOMAT_WINE_READER, ProgramEnvironment());
    }

    bool RunsWindowsBuild() const override { return true; }

    std::vector<std::string> Command(const std::string &path) const override
    {
        return {"/usr/bin/wine", path};
    }

    std::map<std::string, std::string> ProgramEnvironment() const override
    {
        return wine->prefix.ProgramEnvironment();
    }

private:
    struct Wine {
        Xvfb server;
        WinePrefix prefix{server.Name()};
    };
    std::shared_ptr<Wine> wine;
};

} // namespace

std::unique_ptr<Desk> OpenWine(const DeskSetting &)
{
    return std::make_unique<WineDesk>();
}

} // namespace bench
