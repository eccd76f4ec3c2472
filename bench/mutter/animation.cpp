#include "animation.h"

#include "xdg-shell-client.h"

#include <wayland-client.h>

#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace bench {

namespace {

constexpr int Size = 8;

} // namespace

struct Animation::Wayland {
    wl_display *display = nullptr;
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *shell = nullptr;
    wl_surface *surface = nullptr;
    xdg_surface *shellSurface = nullptr;
    xdg_toplevel *toplevel = nullptr;
    wl_buffer *buffers[2] = {nullptr, nullptr};
    int next = 0;
    bool configured = false;
    bool closing = false; // the surface goes: a late frame callback draws no more

    static void OnGlobal(void *data, wl_registry *registry, std::uint32_t name,
                         const char *interface, std::uint32_t)
    {
        auto *self = static_cast<Wayland *>(data);
        const std::string i = interface;
        if (i == wl_compositor_interface.name)
            self->compositor = static_cast<wl_compositor *>(
                wl_registry_bind(registry, name, &wl_compositor_interface, 1));
        else if (i == wl_shm_interface.name)
            self->shm = static_cast<wl_shm *>(
                wl_registry_bind(registry, name, &wl_shm_interface, 1));
        else if (i == xdg_wm_base_interface.name)
            self->shell = static_cast<xdg_wm_base *>(
                wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    }
    static void OnGlobalRemove(void *, wl_registry *, std::uint32_t) {}
    static constexpr wl_registry_listener RegistryListener{OnGlobal, OnGlobalRemove};

    static void OnPing(void *, xdg_wm_base *shell, std::uint32_t serial)
    {
        xdg_wm_base_pong(shell, serial);
    }
    static constexpr xdg_wm_base_listener ShellListener{OnPing};

    static void OnConfigure(void *data, xdg_surface *s, std::uint32_t serial)
    {
        xdg_surface_ack_configure(s, serial);
        static_cast<Wayland *>(data)->configured = true;
    }
    static constexpr xdg_surface_listener SurfaceListener{OnConfigure};

    static void OnTopConfigure(void *, xdg_toplevel *, std::int32_t, std::int32_t, wl_array *) {}
    static void OnClose(void *, xdg_toplevel *) {}
    // Bound at version 1: the later events never come.
    static xdg_toplevel_listener ToplevelListener()
    {
        xdg_toplevel_listener l{};
        l.configure = OnTopConfigure;
        l.close = OnClose;
        return l;
    }

    static void OnFrame(void *data, wl_callback *callback, std::uint32_t)
    {
        wl_callback_destroy(callback);
        auto *self = static_cast<Wayland *>(data);
        if (!self->closing)
            self->Draw();
    }
    static constexpr wl_callback_listener FrameListener{OnFrame};

    // A new frame of the same black: damage is enough for a repaint.
    void Draw()
    {
        wl_surface_attach(surface, buffers[next], 0, 0);
        next = 1 - next;
        wl_surface_damage(surface, 0, 0, Size, Size);
        wl_callback_add_listener(wl_surface_frame(surface), &FrameListener, this);
        wl_surface_commit(surface);
    }

    void MakeBuffers()
    {
        const std::size_t size = std::size_t{Size} * Size * 4;
        const int fd = memfd_create("bench-animation", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(2 * size)) != 0)
            throw std::runtime_error("cannot make the animation's buffers");
        wl_shm_pool *pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(2 * size));
        for (int i = 0; i < 2; ++i)
            buffers[i] = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * size), Size,
                                                   Size, Size * 4, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd); // memfd pages start zeroed: black
    }
};

Animation::Animation() : w(std::make_unique<Wayland>())
{
    w->display = wl_display_connect(nullptr);
    if (!w->display)
        throw std::runtime_error("cannot connect to the Wayland compositor for the animation");
    wl_registry *registry = wl_display_get_registry(w->display);
    wl_registry_add_listener(registry, &Wayland::RegistryListener, w.get());
    wl_display_roundtrip(w->display);
    wl_registry_destroy(registry);
    if (!w->compositor || !w->shm || !w->shell)
        throw std::runtime_error("the compositor lacks a global the animation needs");
    xdg_wm_base_add_listener(w->shell, &Wayland::ShellListener, w.get());
    w->surface = wl_compositor_create_surface(w->compositor);
    w->shellSurface = xdg_wm_base_get_xdg_surface(w->shell, w->surface);
    xdg_surface_add_listener(w->shellSurface, &Wayland::SurfaceListener, w.get());
    w->toplevel = xdg_surface_get_toplevel(w->shellSurface);
    static const xdg_toplevel_listener toplevelListener = Wayland::ToplevelListener();
    xdg_toplevel_add_listener(w->toplevel, &toplevelListener, w.get());
    xdg_toplevel_set_title(w->toplevel, "bench animation");
    wl_surface_commit(w->surface);
    while (!w->configured && wl_display_dispatch(w->display) >= 0) {
    }
    w->MakeBuffers();
    w->Draw();
    wl_display_flush(w->display);
}

Animation::~Animation()
{
    w->closing = true;
    if (w->toplevel)
        xdg_toplevel_destroy(w->toplevel);
    if (w->shellSurface)
        xdg_surface_destroy(w->shellSurface);
    if (w->surface)
        wl_surface_destroy(w->surface);
    for (wl_buffer *b : w->buffers)
        if (b)
            wl_buffer_destroy(b);
    wl_display_roundtrip(w->display);
    wl_display_disconnect(w->display);
}

int Animation::Fd() const
{
    return wl_display_get_fd(w->display);
}

void Animation::Dispatch()
{
    while (wl_display_prepare_read(w->display) != 0)
        wl_display_dispatch_pending(w->display);
    wl_display_flush(w->display);
    pollfd p{wl_display_get_fd(w->display), POLLIN, 0};
    if (poll(&p, 1, 0) > 0)
        wl_display_read_events(w->display);
    else
        wl_display_cancel_read(w->display);
    wl_display_dispatch_pending(w->display);
    wl_display_flush(w->display);
    if (wl_display_get_error(w->display))
        throw std::runtime_error("the animation lost its Wayland connection");
}

} // namespace bench
