/*
 * Talks to the rig module over a Unix stream socket, one text line per request. Send writes a
 * line; Pump reads what has come into one buffer, and TakeMessage cuts whole messages off it and
 * sorts them into frames, replies to posted lines and replies for Ask. Replies are matched to
 * requests by order alone, so the count of posted lines must stay exact. Nothing is read unless
 * Ask or Pump runs.
 */
#include "rigclient.h"

#include "clock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace bench {

namespace {

constexpr double ReplyDeadlineMs = 5000;

// Runs of white space count as one gap, so no word is empty; a blank line gives no words, which
// callers must test for before taking words[0].
std::vector<std::string> Words(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

std::string Join(const std::vector<std::string> &words)
{
    std::string text;
    for (const std::string &w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

double Milliseconds(const std::string &nanoseconds)
{
    return static_cast<double>(std::stoll(nanoseconds)) * 1e-6;
}

} // namespace

std::uint32_t RigClient::Frame::Pixel(int x, int y) const
{
    // Rows lie without padding, 3 bytes a pixel: at width 4, pixel (1, 2) starts at byte (2 * 4 +
    // 1) * 3 = 27. The caller keeps x and y inside the frame.
    const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                    + static_cast<std::size_t>(x))
                   * 3;
    return std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
}

RigClient::RigClient()
{
    const char *path = std::getenv("WESTON_RIG");
    if (!path)
        throw std::runtime_error("WESTON_RIG is not set: no rig module inside weston");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path would leave no room for its closing zero byte.
    if (std::strlen(path) >= sizeof address.sun_path)
        throw std::runtime_error(std::string("the rig's socket path is too long: ") + path);
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        throw std::runtime_error(std::string("cannot connect to the rig module at ") + path + ": "
                                 + std::strerror(errno));
}

RigClient::~RigClient()
{
    if (fd >= 0)
        close(fd);
}

void RigClient::Send(const std::string &line)
{
    const std::string text = line + '\n';
    for (std::size_t sent = 0; sent < text.size();) {
        // send may take only part of the text, so the loop goes on from there; MSG_NOSIGNAL makes
        // a closed socket an error here instead of a SIGPIPE that ends the process.
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("the rig module's socket failed: "
                                     + std::string(std::strerror(errno)));
        sent += static_cast<std::size_t>(n);
    }
}

void RigClient::Post(const std::string &line)
{
    Send(line);
    posted += 1;
}

std::vector<std::string> RigClient::Ask(const std::string &line, std::vector<std::string> *more)
{
    Send(line);
    const double deadline = Now() + ReplyDeadlineMs;
    // Replies to lines posted earlier come first and TakeMessage uses them up, so the first entry
    // in replies belongs to this line.
    while (replies.empty()) {
        if (Now() > deadline)
            throw std::runtime_error("the rig module did not answer \"" + line + "\"");
        Pump(deadline);
    }
    Reply r = std::move(replies.front());
    replies.pop_front();
    if (r.words.empty() || r.words[0] == "error")
        throw std::runtime_error("the rig module: \"" + line + "\": " + Join(r.words));
    if (more)
        *more = std::move(r.lines);
    return r.words;
}

void RigClient::Pump(double until)
{
    const double left = std::max(0.0, until - Now());
    // 1500.25 ms becomes 1 s and 500250000 ns.
    const timespec t{static_cast<time_t>(left / 1000),
                     static_cast<long>(std::fmod(left, 1000.0) * 1e6)};
    pollfd p{fd, POLLIN, 0};
    const timespec none{};
    // A first poll that does not wait tells whether data already lay unread; the receipt time of
    // such a frame would include the bench's own delay.
    const bool waiting = ppoll(&p, 1, &none, nullptr) == 0;
    if (waiting && ppoll(&p, 1, &t, nullptr) <= 0)
        return;
    const double received = Now();
    char chunk[65536];
    const ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
        throw std::runtime_error("the rig module closed its socket");
    if (n > 0)
        buffer.append(chunk, static_cast<std::size_t>(n));
    while (TakeMessage(received, waiting)) {
    }
}

bool RigClient::TakeMessage(double received, bool awaited)
{
    const std::size_t end = buffer.find('\n');
    if (end == std::string::npos)
        return false;
    const std::vector<std::string> words = Words(buffer.substr(0, end));
    // size grows to the whole message's length, header line and payload; until that much has come
    // the buffer stays untouched and the parse starts over next time.
    std::size_t size = end + 1;
    const std::string kind = words.empty() ? "" : words[0];
    int width = 0, height = 0;
    std::vector<std::string> lines;
    if ((kind == "look" || kind == "frame" || kind == "pixels") && words.size() >= 3) {
        width = std::stoi(words[words.size() - 2]);
        height = std::stoi(words[words.size() - 1]);
        size += static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
        if (buffer.size() < size)
            return false;
    } else if (kind == "windows" && words.size() == 2) {
        for (int i = std::stoi(words[1]); i > 0; --i) {
            const std::size_t next = buffer.find('\n', size);
            if (next == std::string::npos)
                return false;
            lines.push_back(buffer.substr(size, next - size));
            size = next + 1;
        }
    }
    if (kind == "look" || kind == "frame") {
        const bool presented = kind == "frame";
        // The time is the second word of a look but the third of a frame.
        Frame f{presented, Milliseconds(words[presented ? 2 : 1]), received, awaited, width, height,
                {}};
        f.rgb.assign(buffer.begin() + static_cast<std::ptrdiff_t>(end + 1),
                     buffer.begin() + static_cast<std::ptrdiff_t>(size));
        frames.push_back(std::move(f));
    } else if (posted > 0) {
        // Frames do not count against posted; any other message settles the oldest posted line
        // first.
        posted -= 1;
        if (kind != "ok")
            throw std::runtime_error("the rig module: " + Join(words));
    } else {
        replies.push_back({words, std::move(lines)});
    }
    buffer.erase(0, size);
    return true;
}

} // namespace bench
