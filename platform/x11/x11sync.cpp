#include "x11sync.h"

#include <cstdlib>

namespace zappomat {

namespace {

class X11RoundTrip : public DisplaySync {
public:
    explicit X11RoundTrip(xcb_connection_t *connection) : connection(connection) {}

    std::optional<std::uint32_t> WaitUntilShown() override
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return std::nullopt;
    }

    // The clock, read in the handler, measured better than the event's time.
    bool PressesCarryTheirTime() const override { return false; }
    // The server's milliseconds are the monotonic clock's.
    bool PressTimesOnTickClock() const override { return true; }

private:
    xcb_connection_t *connection;
};

} // namespace

std::unique_ptr<DisplaySync> MakeX11RoundTrip(xcb_connection_t *connection)
{
    return std::make_unique<X11RoundTrip>(connection);
}

} // namespace zappomat
