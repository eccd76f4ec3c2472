/*
 * Asks the X server for one atom and blocks until it answers, a round trip for each call.
 */
#include "x11atom.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zappomat {

xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    // The reply is the caller's to free, and free accepts null.
    std::free(reply);
    return atom;
}

} // namespace zappomat
