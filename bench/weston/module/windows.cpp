#include "rig.h"

#include <libweston-desktop/libweston-desktop.h>
#include <libweston/xwayland-api.h>

#include <algorithm>
#include <cmath>

namespace rig {

namespace {

std::string Text(const char *s)
{
    std::string t = s ? s : "";
    for (char &c : t)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return t;
}

// The client area: what the window marks as opaque, where that is one
// rectangle. Qt draws its own title bar and frame on a Wayland desktop
// without server-side decorations, with round corners, and marks only its
// contents opaque. weston's X window manager marks the X window's area
// grown by one pixel on each side opaque (xwayland/window-manager.c).
// Without such a mark the client area is the whole window.
Region ClientArea(weston_surface *surface, int originX, int originY, bool x11, const Region &frame)
{
    if (pixman_region32_n_rects(&surface->opaque) != 1)
        return frame;
    const pixman_box32_t *e = pixman_region32_extents(&surface->opaque);
    const int grown = x11 ? 1 : 0;
    return {originX + e->x1 + grown, originY + e->y1 + grown, e->x2 - e->x1 - 2 * grown,
            e->y2 - e->y1 - 2 * grown};
}

} // namespace

Windows::~Windows()
{
    for (const auto &entry : known)
        entry.second->destroyed.Detach();
}

void Windows::Known::OnDestroyed(void *)
{
    destroyed.Detach();
    windows->known.erase(surface); // destroys this
}

int Windows::IdOf(weston_surface *surface)
{
    auto &k = known[surface];
    if (!k) {
        k = std::make_unique<Known>();
        k->id = nextId++;
        k->windows = this;
        k->surface = surface;
        k->destroyed.Attach(&surface->destroy_signal, k.get(), &Known::OnDestroyed);
    }
    return k->id;
}

// Top to bottom, as the last repaint stacked them: a window counts as
// shown once it has been drawn, and from then on takes the pointer.
std::vector<Window> Windows::List()
{
    const weston_xwayland_surface_api *x11 = weston_xwayland_surface_get_api(compositor);
    std::vector<Window> found;
    std::vector<weston_surface *> seen;
    weston_view *view = nullptr;
    wl_list_for_each(view, &compositor->view_list, link)
    {
        weston_surface *surface = view->surface;
        weston_desktop_surface *desktop = weston_surface_get_desktop_surface(surface);
        if (desktop == nullptr || !weston_view_is_mapped(view)
            || std::find(seen.begin(), seen.end(), surface) != seen.end())
            continue;
        seen.push_back(surface);
        const weston_geometry g = weston_desktop_surface_get_geometry(desktop);
        const int x = static_cast<int>(std::lround(view->geometry.x));
        const int y = static_cast<int>(std::lround(view->geometry.y));
        const bool isX11 = x11 != nullptr && x11->is_xwayland_surface(surface);
        const Region frame{x + g.x, y + g.y, g.width, g.height};
        found.push_back({IdOf(surface), weston_desktop_surface_get_pid(desktop), isX11, frame,
                         ClientArea(surface, x, y, isX11, frame),
                         Text(weston_desktop_surface_get_app_id(desktop)),
                         Text(weston_desktop_surface_get_title(desktop))});
    }
    return found;
}

bool Windows::Close(int id)
{
    for (const auto &[surface, k] : known) {
        if (k->id != id)
            continue;
        weston_desktop_surface *desktop = weston_surface_get_desktop_surface(surface);
        if (!desktop)
            return false;
        weston_desktop_surface_close(desktop);
        return true;
    }
    return false;
}

} // namespace rig
