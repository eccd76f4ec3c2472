/*
 * Connects to the compositor and brings a toplevel window to the point where a buffer may be
 * attached. The constructor collects the globals, builds the surface and its shell roles, commits
 * and dispatches until the first configure. The listeners write straight into the PlainWindow they
 * get as data, and they run whenever the connection's events are dispatched, so also during the
 * owner's later dispatching.
 */
#include "plainwindow.h"

#include <stdexcept>
#include <string>

namespace bench {

namespace {

void OnGlobal(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
              std::uint32_t)
{
    auto *self = static_cast<PlainWindow *>(data);
    // As a std::string, the name is compared by its text and not by its address.
    const std::string i = interface;
    if (i == wl_compositor_interface.name)
        self->compositor = static_cast<wl_compositor *>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    else if (i == wl_shm_interface.name)
        self->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (i == wl_seat_interface.name && self->withSeat && !self->seat)
        self->seat = static_cast<wl_seat *>(
            wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (i == xdg_wm_base_interface.name)
        self->shell = static_cast<xdg_wm_base *>(
            wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void OnGlobalRemove(void *, wl_registry *, std::uint32_t) {}
constexpr wl_registry_listener RegistryListener{OnGlobal, OnGlobalRemove};

void OnPing(void *, xdg_wm_base *shell, std::uint32_t serial)
{
    // Without the answer the compositor may take the client for hung.
    xdg_wm_base_pong(shell, serial);
}
constexpr xdg_wm_base_listener ShellListener{OnPing};

void OnConfigure(void *data, xdg_surface *s, std::uint32_t serial)
{
    xdg_surface_ack_configure(s, serial);
    static_cast<PlainWindow *>(data)->configured = true;
}
constexpr xdg_surface_listener SurfaceListener{OnConfigure};

void OnTopConfigure(void *data, xdg_toplevel *, std::int32_t w, std::int32_t h, wl_array *)
{
    auto *self = static_cast<PlainWindow *>(data);
    // This event comes before the surface's own configure, so the size is in place by the time
    // `configured` turns true.
    self->width = w;
    self->height = h;
}
void OnClose(void *, xdg_toplevel *) {}
// Bound at version 1: the later events never come.
xdg_toplevel_listener ToplevelListener()
{
    xdg_toplevel_listener l{};
    l.configure = OnTopConfigure;
    l.close = OnClose;
    return l;
}

} // namespace

PlainWindow::PlainWindow(const char *purpose, const char *title, bool seat) : withSeat(seat)
{
    const std::string what = purpose;
    display = wl_display_connect(nullptr);
    if (!display)
        throw std::runtime_error("cannot connect to the Wayland compositor for " + what);
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, this);
    // The roundtrip returns after the globals have been announced, so a null pointer below means
    // that the compositor lacks one.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    if (!compositor || !shm || !shell || (withSeat && !this->seat))
        throw std::runtime_error("the compositor lacks a global " + what + " needs");
    xdg_wm_base_add_listener(shell, &ShellListener, this);
    surface = wl_compositor_create_surface(compositor);
    shellSurface = xdg_wm_base_get_xdg_surface(shell, surface);
    xdg_surface_add_listener(shellSurface, &SurfaceListener, this);
    toplevel = xdg_surface_get_toplevel(shellSurface);
    // Static because libwayland keeps the pointer to the listener and makes no copy.
    static const xdg_toplevel_listener toplevelListener = ToplevelListener();
    xdg_toplevel_add_listener(toplevel, &toplevelListener, this);
    if (title)
        xdg_toplevel_set_title(toplevel, title);
    // The first commit must carry no buffer; it asks for the configure that has to be acknowledged
    // before one is attached.
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(display) >= 0) {
    }
}

void PlainWindow::DestroyWindow()
{
    // The protocol wants the role destroyed before its xdg_surface, and that before the
    // wl_surface. Clearing the pointers lets the destructor call this again without harm.
    if (toplevel)
        xdg_toplevel_destroy(toplevel);
    if (shellSurface)
        xdg_surface_destroy(shellSurface);
    if (surface)
        wl_surface_destroy(surface);
    toplevel = nullptr;
    shellSurface = nullptr;
    surface = nullptr;
}

PlainWindow::~PlainWindow()
{
    DestroyWindow();
    // Gets the destroy requests to the compositor and handled before the connection closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
}

} // namespace bench
