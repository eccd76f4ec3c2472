// weston --modules=PATH/weston-rig.so: the rig's pointer, frames and
// windows on the socket $XDG_RUNTIME_DIR/weston-rig. Once the compositor
// runs, the module writes $XDG_RUNTIME_DIR/weston-rig.ready with the
// WAYLAND_DISPLAY and DISPLAY (XWayland's, when it runs) its clients need.
#include "rig.h"

#include "server.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rig {

namespace {

class Module {
public:
    explicit Module(weston_compositor *compositor)
        : pointer(compositor), windows(compositor), server(compositor, pointer, windows)
    {
        weston_output *o = nullptr;
        wl_list_for_each(o, &compositor->output_list, link)
        {
            OnOutput(o);
        }
        outputCreated.Attach(&compositor->output_created_signal, this, &Module::OnOutput);
        destroyed.Attach(&compositor->destroy_signal, this, &Module::OnDestroyed);
        // XWayland's display is known once every module has loaded.
        wl_event_loop_add_idle(wl_display_get_event_loop(compositor->wl_display), &Module::Start,
                               this);
    }

private:
    void OnOutput(void *output)
    {
        frames.push_back(std::make_unique<Frames>(static_cast<weston_output *>(output), server));
        server.Track(*frames.back());
    }

    void OnDestroyed(void *)
    {
        outputCreated.Detach();
        destroyed.Detach();
        delete this;
    }

    static void Start(void *data)
    {
        auto *self = static_cast<Module *>(data);
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string base = std::string(runtime ? runtime : "/tmp") + "/weston-rig";
        if (!self->server.Listen(base)) {
            weston_log("weston-rig: cannot listen on %s: %s\n", base.c_str(), std::strerror(errno));
            return;
        }
        // Written whole, then renamed, so that a reader never sees half of it.
        const std::string ready = base + ".ready", draft = ready + ".new";
        FILE *f = std::fopen(draft.c_str(), "w");
        if (!f) {
            weston_log("weston-rig: cannot write %s\n", draft.c_str());
            return;
        }
        for (const char *name : {"WAYLAND_DISPLAY", "DISPLAY"})
            if (const char *value = std::getenv(name))
                std::fprintf(f, "%s=%s\n", name, value);
        std::fclose(f);
        std::rename(draft.c_str(), ready.c_str());
        weston_log("weston-rig: listening on %s\n", base.c_str());
    }

    Pointer pointer;
    Windows windows;
    Server server;
    std::vector<std::unique_ptr<Frames>> frames;
    Hook<Module> outputCreated, destroyed;
};

} // namespace

} // namespace rig

extern "C" WL_EXPORT int wet_module_init(weston_compositor *compositor, int *, char *[])
{
    new rig::Module(compositor); // deletes itself with the compositor
    return 0;
}
