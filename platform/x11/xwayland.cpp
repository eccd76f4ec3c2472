/*
 * Asks the X server in turn for an extension and for its output names, and stops at the first
 * answer that settles the question. Each question waits for a reply, and a failed reply counts as
 * a no.
 */
#include "xwayland.h"

#include <xcb/randr.h>

#include <cstdlib>
#include <string>

namespace zappomat {

// It tells itself by its extension (from Xwayland 23.1 on) or by the
// names of its RandR outputs (XWAYLAND0, ...), on its one screen.
bool OnXwayland(xcb_connection_t *connection)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const char name[] = "XWAYLAND";
    xcb_query_extension_reply_t *own =
        xcb_query_extension_reply(connection,
                                  xcb_query_extension(connection, sizeof name - 1, name), nullptr);
    // A null reply means the query failed; the output names can still decide.
    const bool extension = own != nullptr && own->present != 0;
    std::free(own);
    // This reply is xcb's own cached copy, so unlike the others it must not be freed.
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (extension || randr == nullptr || randr->present == 0)
        return extension;
    xcb_randr_get_screen_resources_current_reply_t *screen =
        xcb_randr_get_screen_resources_current_reply(
            connection, xcb_randr_get_screen_resources_current(connection, root), nullptr);
    if (screen == nullptr)
        return false;
    // Points into `screen`, which therefore has to stay allocated until the loop is done.
    const xcb_randr_output_t *outputs = xcb_randr_get_screen_resources_current_outputs(screen);
    bool named = false;
    for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(screen) && !named;
         ++i) {
        xcb_randr_get_output_info_reply_t *output = xcb_randr_get_output_info_reply(
            connection, xcb_randr_get_output_info(connection, outputs[i], screen->config_timestamp),
            nullptr);
        if (output != nullptr) {
            const auto *chars = reinterpret_cast<const char *>(
                xcb_randr_get_output_info_name(output));
            // The name comes without a terminating zero, so its length has to be passed.
            const std::string outputName(chars, static_cast<std::size_t>(
                                                    xcb_randr_get_output_info_name_length(output)));
            // Holds only for a match at position 0: XWAYLAND0 passes, OLD-XWAYLAND0 does not.
            named = outputName.rfind(name, 0) == 0;
        }
        std::free(output);
    }
    std::free(screen);
    return named;
}

} // namespace zappomat
