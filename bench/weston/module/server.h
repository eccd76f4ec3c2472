#pragma once

// The rig's Unix socket and its clients. A client sends lines of words and
// gets one reply line for each, in order (after it, for "pixels", the pixel
// bytes); "look" and "frame" lines come unasked while it watches a region.
// Times are nanoseconds, positions and sizes desktop pixels; pixel bytes
// are R, G, B, row by row, at the output's resolution (scale device pixels
// per desktop pixel). Pixels are always those of the last presented frame:
// while a drawn frame waits for its presentation, a grab waits with it.
//
//   output               -> output X Y WIDTH HEIGHT SCALE REFRESH_MHZ CLOCK_ID
//   move X Y             -> ok                 (the pointer moves there)
//   button CODE 1|0      -> ok TIME            (Linux button code, pressed or
//                                               released; TIME: the event's,
//                                               CLOCK_MONOTONIC)
//   windows              -> windows N, then N lines, tab-separated:
//                           ID PID wayland|x11 "X Y W H" of the client area
//                           "X Y W H" of the window with its decorations
//                           APP_ID TITLE
//   close ID             -> ok                 (the window is asked to close)
//   grab X Y W H         -> pixels W H + bytes (the screen now)
//   watch X Y W H        -> ok, then after every presented frame "frame SEQ
//                           PRESENTED PRESENTED_RAW RENDERED W H" + bytes:
//                           PRESENTED on CLOCK_MONOTONIC, PRESENTED_RAW on the
//                           compositor's presentation clock, RENDERED
//                           (CLOCK_MONOTONIC) when it was drawn; first, unless
//                           a frame is about to be presented, "look NOW W H"
//                           + bytes: the screen at NOW (CLOCK_MONOTONIC)
//   watch 0 0 0 0        -> ok                 (stops watching)
// A line the module cannot follow gets "error TEXT".
#include "rig.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace rig {

class Server {
public:
    Server(weston_compositor *compositor, Pointer &pointer, Windows &windows);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Listens on `at`; false with errno set if it cannot.
    bool Listen(const std::string &at);

    // An output's frames, for whether a frame is on its way.
    void Track(const Frames &frames);
    // For Frames: a frame of `output` has been presented.
    void Presented(weston_output *output, std::uint64_t sequence, const timespec &presented,
                   std::int64_t renderedNs);

private:
    struct Client;
    static int OnConnect(int fd, std::uint32_t mask, void *data);
    static int OnClient(int fd, std::uint32_t mask, void *data);
    // Handles the lines that have come, unless a reply waits for a frame;
    // false if the client was dropped.
    bool HandleLines(Client &c);
    void Handle(Client &c, const std::string &line);
    // The commands, each with the words after its name.
    void OnOutput(Client &c, std::istream &words);
    void OnMove(Client &c, std::istream &words);
    void OnButton(Client &c, std::istream &words);
    void OnWindows(Client &c, std::istream &words);
    void OnClose(Client &c, std::istream &words);
    void OnGrab(Client &c, std::istream &words);
    void OnWatch(Client &c, std::istream &words);
    void Grab(Client &c, weston_output *output, const Region &r);
    void Drop(Client &c);
    weston_output *OutputAt(int x, int y) const;
    bool InFlight(const weston_output *output) const;

    weston_compositor *compositor;
    Pointer &pointer;
    Windows &windows;
    std::string path;
    int listener = -1;
    wl_event_source *listening = nullptr;
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<const Frames *> frames;
};

} // namespace rig
