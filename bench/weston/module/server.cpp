/*
 * Serves line commands over a Unix socket from the compositor's event loop. OnConnect gives a
 * connection its Client, OnClient gathers the bytes, and HandleLines cuts them into lines for
 * Handle, which picks the command by its first word. Replies collect in the client's out buffer
 * until Flush sends them. A grab on an output with a frame in flight holds back that client's
 * later lines until Presented, called by Frames, answers it; Presented also sends watchers their
 * frames. HandleLines may drop the client, so its reference must not be used after a false return.
 */
#include "server.h"

#include <cerrno>
#include <map>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace rig {

namespace {

// A client that leaves this much unread is dropped rather than let the
// compositor's memory grow.
constexpr std::size_t MaxUnread = std::size_t{64} << 20;
constexpr std::size_t MaxLine = 4096;

std::string Rect(const Region &r)
{
    return std::to_string(r.x) + ' ' + std::to_string(r.y) + ' ' + std::to_string(r.width) + ' '
           + std::to_string(r.height);
}

// The far edges may touch: on an output spanning 0 to 1920, a region at 1820 fits with width 100
// but not 101.
bool Inside(weston_output *o, const Region &r)
{
    return r.x >= o->x && r.y >= o->y && r.x + r.width <= o->x + o->width
           && r.y + r.height <= o->y + o->height;
}

} // namespace

// One connection: `in` holds bytes not yet handled as lines, `out` those not yet sent. The event
// source keeps this object's address, so it must stay in place until the source is removed.
struct Server::Client {
    Server *server = nullptr;
    int fd = -1;
    wl_event_source *source = nullptr;
    std::string in, out;
    bool watching = false;
    Region watch;
    // A grab that waits for the frame on its way, and the lines after it.
    bool waiting = false;
    Region grab;

    void Send(const std::string &line) { out.append(line).push_back('\n'); }
    void Send(const std::string &line, const std::vector<std::uint8_t> &bytes)
    {
        Send(line);
        out.append(bytes.begin(), bytes.end());
    }

    // Writes what the socket takes now and waits for room for the rest;
    // false if the connection failed.
    bool Flush()
    {
        while (!out.empty()) {
            // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE, which
            // by default ends the whole compositor.
            const ssize_t n = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0)
                return false;
            out.erase(0, static_cast<std::size_t>(n));
        }
        // Checked after sending, so only what the socket refused counts against the limit.
        if (out.size() > MaxUnread)
            return false;
        // Room to write is watched for only while something is left to send; an idle socket is
        // nearly always writable and would keep waking the loop.
        wl_event_source_fd_update(source, out.empty() ? WL_EVENT_READABLE
                                                      : WL_EVENT_READABLE | WL_EVENT_WRITABLE);
        return true;
    }
};

Server::Server(weston_compositor *compositor, Pointer &pointer, Windows &windows)
    : compositor(compositor), pointer(pointer), windows(windows)
{}

Server::~Server()
{
    // Drop takes the client off the list, so the loop ends. It also uses the pointer, which must
    // therefore outlive the server; Module declares it earlier for that.
    while (!clients.empty())
        Drop(*clients.back());
    if (listening)
        wl_event_source_remove(listening);
    if (listener >= 0) {
        close(listener);
        unlink(path.c_str());
    }
}

bool Server::Listen(const std::string &at)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for the closing zero, which comes from the zeroed address, as
    // copy() writes none.
    if (at.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    at.copy(address.sun_path, at.size());
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return false;
    // A socket file left by an earlier run would make bind fail with EADDRINUSE.
    unlink(at.c_str());
    if (bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 8) != 0)
        return false;
    path = at;
    listening = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), listener,
                                     WL_EVENT_READABLE, &Server::OnConnect, this);
    return listening != nullptr;
}

int Server::OnConnect(int fd, std::uint32_t, void *data)
{
    auto *self = static_cast<Server *>(data);
    // Non-blocking, since a recv or send that waited would stall the compositor's loop.
    const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0)
        return 0;
    auto c = std::make_unique<Client>();
    c->server = self;
    c->fd = client;
    // Moving the unique_ptr into the list below leaves the Client where it is, so this address
    // stays valid.
    c->source = wl_event_loop_add_fd(wl_display_get_event_loop(self->compositor->wl_display),
                                     client, WL_EVENT_READABLE, &Server::OnClient, c.get());
    self->clients.push_back(std::move(c));
    return 0;
}

int Server::OnClient(int fd, std::uint32_t mask, void *data)
{
    auto *c = static_cast<Client *>(data);
    Server *self = c->server;
    // Reading goes before the hangup check, so bytes sent just before a client hung up are still
    // taken in. At most one chunk is read per call; the loop calls again while more is there.
    if (mask & WL_EVENT_READABLE) {
        char chunk[4096];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            self->Drop(*c);
            return 0;
        }
        if (n > 0)
            c->in.append(chunk, static_cast<std::size_t>(n));
        self->HandleLines(*c);
    } else if ((mask & (WL_EVENT_HANGUP | WL_EVENT_ERROR)) != 0 || !c->Flush()) {
        self->Drop(*c);
    }
    return 0;
}

bool Server::HandleLines(Client &c)
{
    // A grab may set `waiting` in the midst of this loop; the lines after it then stay in `in`,
    // which keeps the replies in order.
    for (std::size_t end = 0; !c.waiting && (end = c.in.find('\n')) != std::string::npos;) {
        const std::string line = c.in.substr(0, end);
        c.in.erase(0, end + 1);
        Handle(c, line);
    }
    // When no grab waits, the loop above has used up the whole lines, so what remains is one
    // unfinished line, and that is what MaxLine bounds.
    if ((!c.waiting && c.in.size() > MaxLine) || !c.Flush()) {
        Drop(c);
        return false;
    }
    return true;
}

void Server::Drop(Client &c)
{
    // The source goes first, as its callback would otherwise be left with the address of a freed
    // Client.
    wl_event_source_remove(c.source);
    close(c.fd);
    for (auto i = clients.begin(); i != clients.end(); ++i)
        if (i->get() == &c) {
            clients.erase(i);
            break;
        }
    // A client that went mid-press leaves no button held for the next.
    pointer.ReleaseAll();
}

weston_output *Server::OutputAt(int x, int y) const
{
    weston_output *o = nullptr;
    wl_list_for_each(o, &compositor->output_list, link)
    {
        // The right and bottom edges are left out, so with outputs side by side, x = 1920 belongs
        // to the second and not to a first one spanning 0 to 1920.
        if (x >= o->x && y >= o->y && x < o->x + o->width && y < o->y + o->height)
            return o;
    }
    return nullptr;
}

void Server::Handle(Client &c, const std::string &line)
{
    using Command = void (Server::*)(Client &, std::istream &);
    static const std::map<std::string, Command> commands{
        {"output", &Server::OnOutput},   {"move", &Server::OnMove},   {"button", &Server::OnButton},
        {"windows", &Server::OnWindows}, {"close", &Server::OnClose}, {"grab", &Server::OnGrab},
        {"watch", &Server::OnWatch}};
    std::istringstream words(line);
    std::string command;
    words >> command;
    const auto found = commands.find(command);
    // A blank line finds no command either and gets this error as its reply.
    if (found == commands.end())
        c.Send("error unknown: " + line);
    else
        (this->*found->second)(c, words);
}

void Server::OnOutput(Client &c, std::istream &)
{
    weston_output *o = OutputAt(0, 0);
    if (o == nullptr) {
        c.Send("error no output at 0 0");
        return;
    }
    c.Send("output " + Rect({o->x, o->y, o->width, o->height}) + ' '
           + std::to_string(o->current_scale) + ' ' + std::to_string(o->current_mode->refresh) + ' '
           + std::to_string(compositor->presentation_clock));
}

void Server::OnMove(Client &c, std::istream &words)
{
    double x = 0, y = 0;
    if (!(words >> x >> y)) {
        c.Send("error move X Y");
        return;
    }
    pointer.Move(x, y);
    c.Send("ok");
}

void Server::OnButton(Client &c, std::istream &words)
{
    std::uint32_t code = 0;
    int pressed = 0;
    if (!(words >> code >> pressed)) {
        c.Send("error button CODE 1|0");
        return;
    }
    // A repeated press or release is answered with a time as well, though no event was sent for
    // it.
    c.Send("ok " + std::to_string(pointer.Button(code, pressed != 0)));
}

void Server::OnWindows(Client &c, std::istream &)
{
    // Text() has turned tabs and line breaks in the names into spaces, so a client can split the
    // rows on them.
    const std::vector<Window> list = windows.List();
    c.Send("windows " + std::to_string(list.size()));
    for (const Window &w : list)
        c.Send(std::to_string(w.id) + '\t' + std::to_string(w.pid) + '\t'
               + (w.x11 ? "x11" : "wayland") + '\t' + Rect(w.client) + '\t' + Rect(w.frame) + '\t'
               + w.appId + '\t' + w.title);
}

void Server::OnClose(Client &c, std::istream &words)
{
    int id = 0;
    // Ids start at 1, so the 0 left by an unreadable number matches no window. Close knows only
    // windows that an earlier List has numbered.
    c.Send(words >> id && windows.Close(id) ? "ok" : "error no window " + std::to_string(id));
}

void Server::OnGrab(Client &c, std::istream &words)
{
    Region r;
    if (!(words >> r.x >> r.y >> r.width >> r.height)) {
        c.Send("error grab X Y W H");
        return;
    }
    weston_output *o = OutputAt(r.x, r.y);
    // Reading now would give pixels that are drawn but not yet presented. Without an output there
    // is nothing to wait for, and Grab sends the error.
    if (o != nullptr && InFlight(o)) {
        c.waiting = true;
        c.grab = r;
        return;
    }
    Grab(c, o, r);
}

void Server::OnWatch(Client &c, std::istream &words)
{
    Region r;
    if (!(words >> r.x >> r.y >> r.width >> r.height)) {
        c.Send("error watch X Y W H");
        return;
    }
    // The old watch ends even if the new region is then refused; only a line that cannot be parsed
    // leaves it running.
    c.watching = false;
    if (r.width == 0 && r.height == 0) {
        c.Send("ok");
        return;
    }
    weston_output *o = OutputAt(r.x, r.y);
    if (o == nullptr || !Inside(o, r)) {
        c.Send("error no output shows " + Rect(r));
        return;
    }
    c.watching = true;
    c.watch = r;
    c.Send("ok");
    // The frame on its way will bring the first pixels through Presented.
    if (InFlight(o))
        return;
    const std::int64_t now = Nanoseconds(CLOCK_MONOTONIC);
    c.Send("look " + std::to_string(now) + ' ' + std::to_string(r.width * o->current_scale) + ' '
               + std::to_string(r.height * o->current_scale),
           ReadPixels(o, r));
}

void Server::Grab(Client &c, weston_output *output, const Region &r)
{
    const std::vector<std::uint8_t> pixels = output ? ReadPixels(output, r)
                                                    : std::vector<std::uint8_t>{};
    // Empty stands for no output, a region reaching outside it, or a failed read; past this point
    // `output` is not null.
    if (pixels.empty()) {
        c.Send("error cannot read " + Rect(r));
        return;
    }
    // A 100 by 50 region at scale 2 is announced as 200 100 and followed by 60000 bytes.
    c.Send("pixels " + std::to_string(r.width * output->current_scale) + ' '
               + std::to_string(r.height * output->current_scale),
           pixels);
}

// Only the address is kept, so the Frames must not move; Module holds each one through a
// unique_ptr.
void Server::Track(const Frames &f)
{
    frames.push_back(&f);
}

// A Frames whose output is gone returns null from Output() and so matches no live output. An
// output without a Frames counts as having nothing in flight.
bool Server::InFlight(const weston_output *output) const
{
    for (const Frames *f : frames)
        if (f->Output() == output)
            return f->InFlight();
    return false;
}

void Server::Presented(weston_output *output, std::uint64_t sequence, const timespec &presented,
                       std::int64_t renderedNs)
{
    const std::int64_t raw = Nanoseconds(presented);
    // If the presentation clock runs 2000 ns ahead, a raw time of 5000 becomes 3000 on
    // CLOCK_MONOTONIC.
    const std::int64_t monotonic = raw - AheadOfMonotonic(compositor->presentation_clock);
    const int scale = output->current_scale;
    // Handling a client's waiting lines may drop it: by pointer, not iterator.
    std::vector<Client *> all;
    for (const auto &c : clients)
        all.push_back(c.get());
    for (Client *c : all) {
        if (c->watching && Inside(output, c->watch))
            c->Send("frame " + std::to_string(sequence) + ' ' + std::to_string(monotonic) + ' '
                        + std::to_string(raw) + ' ' + std::to_string(renderedNs) + ' '
                        + std::to_string(c->watch.width * scale) + ' '
                        + std::to_string(c->watch.height * scale),
                    ReadPixels(output, c->watch));
        // A frame of another output leaves the grab waiting.
        if (c->waiting && OutputAt(c->grab.x, c->grab.y) == output) {
            c->waiting = false;
            Grab(*c, output, c->grab);
        }
        // Sends what was added above and resumes the lines held back by a grab. Frames clears its
        // in-flight mark before calling Presented, so a further grab on this output is answered at
        // once.
        HandleLines(*c);
    }
}

} // namespace rig
