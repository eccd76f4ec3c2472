#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace bench {

// The bench's end of the rig module's socket inside weston (the lines of
// module/server.h): requests and their replies in order, and the frames
// that come unasked while a region is watched.
class RigClient {
public:
    // What the screen showed in the watched region.
    struct Frame {
        bool presented;    // a presented frame; else a look at the screen
        double time;       // CLOCK_MONOTONIC ms: the presentation, or the look
        double received;   // CLOCK_MONOTONIC ms: when the bench had it
        bool awaited;      // it came while the bench waited; else it lay unread
        int width, height; // device pixels
        std::vector<std::uint8_t> rgb;
        std::uint32_t Pixel(int x, int y) const; // 0x00RRGGBB
    };

    // Connects to the socket WESTON_RIG names.
    RigClient();
    ~RigClient();
    RigClient(const RigClient &) = delete;
    RigClient &operator=(const RigClient &) = delete;

    // Sends `line` and returns its reply's words; `more` gets the lines
    // that follow a "windows" reply. Frames that come meanwhile are queued.
    std::vector<std::string> Ask(const std::string &line, std::vector<std::string> *more = nullptr);
    // Sends `line` without waiting for its reply, which must be "ok".
    void Post(const std::string &line);
    // Handles what arrives until `until` (CLOCK_MONOTONIC ms), or until something does.
    void Pump(double until);

    std::deque<Frame> frames; // come, not yet looked at

private:
    struct Reply {
        std::vector<std::string> words;
        std::vector<std::string> lines;
    };
    // Takes one whole message off the buffer; false if none is whole yet.
    bool TakeMessage(double received, bool awaited);
    void Send(const std::string &line);

    int fd = -1;
    std::string buffer;
    int posted = 0; // replies still to come for posted lines
    std::deque<Reply> replies;
};

} // namespace bench
