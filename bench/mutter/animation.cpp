/*
 * Keeps the compositor painting by means of a chain of frame callbacks. The constructor commits
 * the first frame, and each commit asks for a callback that draws the next one. The chain advances
 * only while the owner calls Dispatch(), which reads the events, runs the callbacks and sends the
 * new requests.
 */
#include "animation.h"

#include "plainwindow.h"

#include <wayland-client.h>

#include <poll.h>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace bench {

namespace {

constexpr int Size = 8;

} // namespace

struct Animation::Wayland {
    PlainWindow window{"the animation", "bench animation", false};
    wl_buffer *buffers[2] = {nullptr, nullptr};
    int next = 0;
    bool closing = false; // the surface goes: a late frame callback draws no more

    // A frame callback fires once, so it is destroyed here and Draw() asks for a new one.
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
        wl_surface *surface = window.surface;
        wl_surface_attach(surface, buffers[next], 0, 0);
        next = 1 - next;
        wl_surface_damage(surface, 0, 0, Size, Size);
        // The request belongs to the state that the next commit applies, so it must come before
        // it; without it the chain would end with this frame.
        wl_callback_add_listener(wl_surface_frame(surface), &FrameListener, this);
        wl_surface_commit(surface);
    }

    void MakeBuffers()
    {
        // Four bytes a pixel: 8 x 8 x 4 = 256 bytes a buffer, so the pool has 512 and the second
        // buffer starts at 256.
        const std::size_t size = std::size_t{Size} * Size * 4;
        const int fd = memfd_create("bench-animation", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(2 * size)) != 0)
            throw std::runtime_error("cannot make the animation's buffers");
        wl_shm_pool *pool = wl_shm_create_pool(window.shm, fd, static_cast<std::int32_t>(2 * size));
        for (int i = 0; i < 2; ++i)
            buffers[i] = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * size), Size,
                                                   Size, Size * 4, WL_SHM_FORMAT_XRGB8888);
        // The buffers keep the pool's memory alive on their own.
        wl_shm_pool_destroy(pool);
        close(fd); // memfd pages start zeroed: black
    }
};

Animation::Animation() : w(std::make_unique<Wayland>())
{
    w->MakeBuffers();
    w->Draw();
    wl_display_flush(w->window.display);
}

// The flag is set first, so that a callback run during the teardown starts no new frame; the
// buffers go after the window that shows them.
Animation::~Animation()
{
    w->closing = true;
    w->window.DestroyWindow();
    for (wl_buffer *b : w->buffers)
        if (b)
            wl_buffer_destroy(b);
}

int Animation::Fd() const
{
    return wl_display_get_fd(w->window.display);
}

void Animation::Dispatch()
{
    wl_display *display = w->window.display;
    // Preparing to read fails while events are still queued, so these are dispatched first.
    while (wl_display_prepare_read(display) != 0)
        wl_display_dispatch_pending(display);
    wl_display_flush(display);
    pollfd p{wl_display_get_fd(display), POLLIN, 0};
    // A prepared read must be either carried out or cancelled. Reading only queues the events; the
    // dispatch below runs OnFrame(), and the flush after it sends what that drew.
    if (poll(&p, 1, 0) > 0)
        wl_display_read_events(display);
    else
        wl_display_cancel_read(display);
    wl_display_dispatch_pending(display);
    wl_display_flush(display);
    if (wl_display_get_error(display))
        throw std::runtime_error("the animation lost its Wayland connection");
}

} // namespace bench
