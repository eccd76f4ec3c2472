/*
 * Watches the raw X11 events for a close request to the window and calls close() on it. The
 * constructor looks up the two atoms such a message carries and installs the filter only if both
 * are known. From then on nativeEventFilter compares client messages with these atoms and the
 * window's id, and lets everything else through to Qt.
 */
#include "closerequest.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace zappomat {

namespace {

xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    // xcb allocates replies with malloc and leaves freeing them to the caller.
    std::free(reply);
    return atom;
}

} // namespace

CloseRequest::CloseRequest(QWidget &window) : window(window)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform offers the interface too, without a connection.
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    protocols = InternAtom(x11->connection(), "WM_PROTOCOLS");
    deleteWindow = InternAtom(x11->connection(), "WM_DELETE_WINDOW");
    if (protocols != XCB_ATOM_NONE && deleteWindow != XCB_ATOM_NONE)
        qGuiApp->installNativeEventFilter(this);
}

bool CloseRequest::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent with SendEvent, as a window manager's requests are, so it is
    // masked off.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    // Unlike winId, internalWinId does not create a native window when there is none yet.
    if (client->format != 32 || client->type != protocols || client->data.data32[0] != deleteWindow
        || client->window != window.internalWinId())
        return false;
    window.close();
    // True keeps the event from Qt, so the request is not handled twice.
    return true;
}

} // namespace zappomat
