#include "x11modaldialog.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zappomat {

namespace {

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

void SetX11ModalState(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t modal = Atom(connection, "_NET_WM_STATE_MODAL");
    if (state == XCB_ATOM_NONE || modal == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1,
                        &modal);
    xcb_flush(connection);
}

} // namespace zappomat
