/*
 * Waits until the X server has answered a request sent after the repaint, and returns the server's
 * own time where that can be had. MakeX11RoundTrip() looks for the time counter once and picks one
 * of two waits by the result; both borrow the connection, which has to outlive them.
 */
#include "x11sync.h"

#include <xcb/sync.h>

#include <cstdlib>
#include <cstring>

namespace zappomat {

namespace {

class X11RoundTrip : public DisplaySync {
public:
    explicit X11RoundTrip(xcb_connection_t *connection) : connection(connection) {}

    std::optional<std::uint32_t> WaitUntilShown() override
    {
        // The reply's content does not matter, only its arrival; free() also accepts the null of a
        // failed request.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return std::nullopt;
    }

private:
    xcb_connection_t *connection;
};

class X11ServerTime : public DisplaySync {
public:
    X11ServerTime(xcb_connection_t *connection, xcb_sync_counter_t serverTime)
        : connection(connection), serverTime(serverTime)
    {}

    // The counter's milliseconds, cut to the tick count's 32 bits.
    std::optional<std::uint32_t> WaitUntilShown() override
    {
        xcb_sync_query_counter_reply_t *reply =
            xcb_sync_query_counter_reply(connection, xcb_sync_query_counter(connection, serverTime),
                                         nullptr);
        if (reply == nullptr)
            return std::nullopt;
        // The low half wraps after 2^32 ms, about 49.7 days: a counter at 0x100000005 gives 5.
        const std::uint32_t milliseconds = reply->counter_value.lo;
        std::free(reply);
        return milliseconds;
    }

private:
    xcb_connection_t *connection;
    xcb_sync_counter_t serverTime;
};

// The SERVERTIME system counter, or none where the server lacks SYNC.
xcb_sync_counter_t ServerTimeCounter(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *sync = xcb_get_extension_data(connection, &xcb_sync_id);
    if (sync == nullptr || sync->present == 0)
        return XCB_NONE;
    // SYNC requires this request before its others; the version in the reply is not looked at.
    std::free(
        xcb_sync_initialize_reply(connection, xcb_sync_initialize(connection, 3, 1), nullptr));
    xcb_sync_list_system_counters_reply_t *list =
        xcb_sync_list_system_counters_reply(connection, xcb_sync_list_system_counters(connection),
                                            nullptr);
    if (list == nullptr)
        return XCB_NONE;
    xcb_sync_counter_t counter = XCB_NONE;
    constexpr char name[] = "SERVERTIME";
    for (auto it = xcb_sync_list_system_counters_counters_iterator(list); it.rem > 0;
         xcb_sync_systemcounter_next(&it)) {
        // Counter names have no terminating zero, so the length, 10 here, is compared before the
        // bytes.
        if (xcb_sync_systemcounter_name_length(it.data) == sizeof name - 1
            && std::memcmp(xcb_sync_systemcounter_name(it.data), name, sizeof name - 1) == 0)
            counter = it.data->counter;
    }
    // The iterator pointed into this reply; `counter` is a copy and stays valid.
    std::free(list);
    return counter;
}

} // namespace

std::unique_ptr<DisplaySync> MakeX11RoundTrip(xcb_connection_t *connection)
{
    const xcb_sync_counter_t serverTime = ServerTimeCounter(connection);
    if (serverTime != XCB_NONE)
        return std::make_unique<X11ServerTime>(connection, serverTime);
    return std::make_unique<X11RoundTrip>(connection);
}

} // namespace zappomat
