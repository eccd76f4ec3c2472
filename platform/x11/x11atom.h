#pragma once

#include <xcb/xcb.h>

namespace zappomat {

// The atom named `name`, made where it does not exist yet; XCB_ATOM_NONE
// where the server does not answer.
xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name);

} // namespace zappomat
