#include "x11sync.h"

#include <cstdlib>
#include <string>

namespace zappomat {

namespace {

class X11RoundTrip : public DisplaySync {
public:
    explicit X11RoundTrip(xcb_connection_t *connection) : connection(connection) {}

    std::optional<timespec> WaitUntilShown() override
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return std::nullopt;
    }

private:
    xcb_connection_t *connection;
};

bool HasExtension(xcb_connection_t *connection, const std::string &name)
{
    xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
        connection,
        xcb_query_extension(connection, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    const bool present = reply != nullptr && reply->present != 0;
    std::free(reply);
    return present;
}

bool SelectionOwned(xcb_connection_t *connection, const std::string &name)
{
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    if (atom == nullptr)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false; // never interned: nobody can own it
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection),
                                      nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

} // namespace

bool X11Composited(xcb_connection_t *connection)
{
    if (HasExtension(connection, "XWAYLAND"))
        return true;
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen) {
        if (SelectionOwned(connection, "_NET_WM_CM_S" + std::to_string(screen)))
            return true;
    }
    return false;
}

std::unique_ptr<DisplaySync> MakeX11RoundTrip(xcb_connection_t *connection)
{
    return std::make_unique<X11RoundTrip>(connection);
}

} // namespace zappomat
