#include "x11sync.h"

#include <cstdlib>

namespace zappomat {

namespace {

class X11RoundTrip : public DisplaySync {
public:
    X11RoundTrip(xcb_connection_t *connection, unsigned shownWithin)
        : connection(connection), shownWithin(shownWithin)
    {}

    std::optional<std::uint32_t> WaitUntilShown() override
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return std::nullopt;
    }

    // The clock, read in the handler, measured better than the event's time.
    bool PressesCarryTheirTime() const override { return false; }
    // The server's milliseconds are the monotonic clock's.
    bool PressTimesOnTickClock() const override { return true; }
    unsigned ShownWithin() const override { return shownWithin; }

private:
    xcb_connection_t *connection;
    unsigned shownWithin;
};

} // namespace

std::unique_ptr<DisplaySync> MakeX11RoundTrip(xcb_connection_t *connection, unsigned shownWithin)
{
    return std::make_unique<X11RoundTrip>(connection, shownWithin);
}

} // namespace zappomat
