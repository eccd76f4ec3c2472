/*
 * Appends the modal atom to a window's _NET_WM_STATE and sends the request at once; without both
 * atoms it does nothing.
 */
#include "x11modaldialog.h"

#include "x11atom.h"

namespace zappomat {

void SetX11ModalState(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_atom_t state = InternAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t modal = InternAtom(connection, "_NET_WM_STATE_MODAL");
    if (state == XCB_ATOM_NONE || modal == XCB_ATOM_NONE)
        return;
    // Append mode keeps the states already listed, which a replacing write would drop.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1,
                        &modal);
    xcb_flush(connection);
}

} // namespace zappomat
