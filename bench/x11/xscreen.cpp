/*
 * Reads pixels, finds windows and makes mouse presses on an X display through Xlib, MIT-SHM and
 * XTest. Pixels come from the root window through a shared-memory image: a 1x1 probe serves single
 * looks, and callers make larger grabs on the same connection. Aim has to come before Current or
 * Next, since it sets the point they look at and moves the pointer there. Moments are taken as the
 * middle of a round trip to the server, for looks and presses alike.
 */
#include "xscreen.h"

#include "clock.h"
#include "xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

#include <poll.h>
#include <stdexcept>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>

namespace bench {

namespace {

// The handler that was in place before ours; it still gets every error other than BadWindow.
XErrorHandler otherErrors = nullptr;

// A window that went while the robot looked at it (a message box, a window
// manager's frame) is no fault; Xlib's own handler would end the bench.
int IgnoreGoneWindows(Display *display, XErrorEvent *error)
{
    return error->error_code == BadWindow ? 0 : otherErrors(display, error);
}

Display *Open(const std::string &name)
{
    UseXFromThreads();
    // Installed once per process: a second call would return our own handler as the old one, and
    // it would then call itself without end.
    if (!otherErrors)
        otherErrors = XSetErrorHandler(IgnoreGoneWindows);
    Display *d = XOpenDisplay(name.c_str());
    if (!d)
        throw std::runtime_error("cannot open display " + name);
    // Both extensions are checked here, so a server without them fails at the start and not in the
    // middle of a run.
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTest extension");
    if (!XShmQueryExtension(d))
        throw std::runtime_error("the X server has no MIT-SHM extension");
    return d;
}

} // namespace

struct ShmGrab::Segment {
    XShmSegmentInfo info{};
    XImage *image = nullptr;
};

ShmGrab::ShmGrab(Display *display, int width, int height)
    : display(display), width(width), height(height), segment(std::make_unique<Segment>())
{
    XShmSegmentInfo &info = segment->info;
    XImage *&image = segment->image;
    const int screen = DefaultScreen(display);
    image = XShmCreateImage(display, DefaultVisual(display, screen),
                            static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                            &info, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image)
        throw std::runtime_error("XShmCreateImage failed");
    // AnyNonBlack reads the rows as 32-bit words, which holds only for this layout.
    if (image->bits_per_pixel != 32)
        throw std::runtime_error("the bench needs a screen of 32 bits per pixel");
    // Sized by the image's own stride, which may be longer than width times four.
    info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height,
                        IPC_CREAT | 0600);
    if (info.shmid < 0)
        throw std::runtime_error("shmget failed");
    info.shmaddr = image->data = static_cast<char *>(shmat(info.shmid, nullptr, 0));
    info.readOnly = False;
    XShmAttach(display, &info);
    // Waits until the server has handled the attach; the removal mark that follows could otherwise
    // come first and leave it no segment to attach.
    XSync(display, False);
    // Marked for removal now, so it goes even if the bench is killed.
    shmctl(info.shmid, IPC_RMID, nullptr);
}

ShmGrab::~ShmGrab()
{
    XShmSegmentInfo &info = segment->info;
    XImage *image = segment->image;
    XShmDetach(display, &info);
    // The server lets go of the segment before this process unmaps it.
    XSync(display, False);
    shmdt(info.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
}

bool ShmGrab::Read(int x, int y)
{
    return XShmGetImage(display, DefaultRootWindow(display), segment->image, x, y, AllPlanes) != 0;
}

// Coordinates count from the grab's corner, not the screen's; the mask drops the byte above red.
std::uint32_t ShmGrab::Pixel(int x, int y) const
{
    return static_cast<std::uint32_t>(XGetPixel(segment->image, x, y)) & 0xFFFFFFu;
}

bool ShmGrab::AnyNonBlack() const
{
    const XImage *image = segment->image;
    for (int y = 0; y < height; ++y) {
        // Steps by the stride, as a row may end in padding. A pixel of 0xFF000000 counts as black,
        // since the top byte carries no colour.
        const auto *row = reinterpret_cast<const std::uint32_t *>(
            image->data + static_cast<long>(y) * image->bytes_per_line);
        for (int x = 0; x < width; ++x)
            if (row[x] & 0xFFFFFFu)
                return true;
    }
    return false;
}

// The initialisers follow the order of declaration: root, atom and probe all need the open
// display.
XScreen::XScreen(const std::string &name)
    : display(Open(name)), root(DefaultRootWindow(display)),
      pidAtom(XInternAtom(display, "_NET_WM_PID", False)),
      probe(std::make_unique<ShmGrab>(display, 1, 1))
{}

XScreen::~XScreen()
{
    probe.reset(); // detaches from the server, so before the connection goes
    XCloseDisplay(display);
}

namespace {

// The windows below `window` in stacking order; empty if it is gone.
std::vector<Window> Children(Display *display, Window window)
{
    // XQueryTree allocates the list, which is copied and freed here; it is null for a window
    // without children.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        found.assign(children, children + count);
        if (children)
            XFree(children);
    }
    return found;
}

} // namespace

bool XScreen::OfProcess(unsigned long window, pid_t pid)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    bool ours = false;
    // Asks for one 32-bit item. A window without the property yields no match, so a program that
    // does not set _NET_WM_PID is not found.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data)
            == Success
        && data) {
        // Xlib hands out format 32 items as C longs, 8 bytes each on 64-bit Linux, hence the cast
        // to long.
        ours = items == 1 && format == 32
               && static_cast<pid_t>(*reinterpret_cast<long *>(data)) == pid;
        XFree(data);
    }
    return ours;
}

bool XScreen::Viewable(unsigned long window)
{
    XWindowAttributes a;
    return XGetWindowAttributes(display, window, &a) != 0 && a.map_state == IsViewable;
}

// Searches the top-level windows from the bottom of the stack and one level below each, no deeper.
// Unmapped windows are passed over, so callers can poll this until the program's window is really
// on show.
unsigned long XScreen::WindowOf(pid_t pid)
{
    for (const Window top : Children(display, root)) {
        if (!Viewable(top))
            continue;
        if (OfProcess(top, pid))
            return top;
        // A reparenting window manager's frame holds the client window,
        // which it maps once it has placed the frame.
        for (const Window client : Children(display, top))
            if (OfProcess(client, pid) && Viewable(client))
                return client;
    }
    return 0;
}

unsigned long XScreen::TopLevel()
{
    for (const Window top : Children(display, root))
        if (Viewable(top))
            return top;
    return 0;
}

// The attributes give a position relative to the parent, which inside a frame is not the screen's.
// Translating the window's own origin gives root coordinates: borders aside, a client at (4, 24)
// in a frame at (100, 50) comes out at (104, 74).
Rect XScreen::Geometry(unsigned long window)
{
    XWindowAttributes a;
    XGetWindowAttributes(display, window, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

std::uint32_t XScreen::Pixel(int x, int y)
{
    if (!probe->Read(x, y))
        throw std::runtime_error("XShmGetImage failed");
    return probe->Pixel(0, 0);
}

// Halves round down: a 792 by 573 window at (0, 0) is looked at in (396, 286).
void XScreen::Aim(const Rect &window)
{
    centreX = window.x + window.width / 2;
    centreY = window.y + window.height / 2;
    MovePointer(centreX, centreY);
}

// The server read the pixel somewhere within the round trip, so the middle is off by at most half
// of it.
Look XScreen::Current()
{
    const double before = Now();
    const std::uint32_t pixel = Pixel(centreX, centreY);
    return {(before + Now()) / 2, pixel, false};
}

// Looking costs a round trip; the short nap leaves the server time for the program.
std::optional<Look> XScreen::Next(double)
{
    // The deadline is not used: one look follows each nap and is returned whether or not the pixel
    // changed, so the result is never empty and the caller has to compare and stop.
    Nap(50);
    return Current();
}

void XScreen::Wait(double until)
{
    WaitUntil(until);
}

void XScreen::MovePointer(int x, int y)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

// With the press sent at 500.0 and the reply at 500.2, the result is 500.1 and the spread 0.2; the
// true moment is within half the spread of the result. A null spread is allowed.
double XScreen::Click(int button, double *spread)
{
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
    // Xlib has only queued the press so far; XSync sends it and waits, so the clock is read just
    // before.
    const double before = Now();
    XSync(display, False);
    const double after = Now();
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
    // The release is sent without waiting for a reply, as its moment is not measured.
    XFlush(display);
    if (spread)
        *spread = after - before;
    return (before + after) / 2;
}

std::vector<double> XScreen::PressDelivery(int presses)
{
    // The receiver has its own connection and thread, so that it sees the
    // event when it arrives, not when this thread next looks.
    Display *client = XOpenDisplay(DisplayString(display));
    if (!client)
        throw std::runtime_error("cannot open a second connection");
    XSetWindowAttributes attributes{};
    // Keeps a window manager from framing or moving the window, so it stays under the pointer at
    // (32, 32).
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask;
    const Window window = XCreateWindow(client, DefaultRootWindow(client), 0, 0, 64, 64, 0,
                                        CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(client, window);
    // The window has to be mapped before the first press, or that press would go to whatever lies
    // there.
    XSync(client, False);
    MovePointer(32, 32);

    std::vector<double> arrivals;
    std::thread receiver([&] {
        const int fd = ConnectionNumber(client);
        while (static_cast<int>(arrivals.size()) < presses) {
            pollfd p{fd, POLLIN, 0};
            // XPending comes first because Xlib may already hold events in its own queue, which
            // poll on the socket cannot see. Two seconds of silence end the thread, so a lost
            // press cannot block the join.
            if (!XPending(client) && poll(&p, 1, 2000) <= 0)
                break;
            // Taken before the queue is drained, so time spent unpacking events is not counted;
            // events found together share one arrival.
            const double at = Now();
            while (XPending(client)) {
                XEvent e;
                XNextEvent(client, &e);
                if (e.type == ButtonPress)
                    arrivals.push_back(at);
            }
        }
    });
    std::vector<double> sent;
    for (int i = 0; i < presses; ++i) {
        sent.push_back(Click(1, nullptr));
        Nap(20000);
    }
    // The arrivals belong to the receiver until here; this thread reads them only after the join.
    receiver.join();
    XDestroyWindow(client, window);
    XCloseDisplay(client);

    std::vector<double> delivery;
    // Pairs presses and arrivals by position: sent at 100.10 and seen at 100.25 gives 0.15.
    // Presses without an arrival at the end are left out, so the result can be shorter than asked.
    for (std::size_t i = 0; i < sent.size() && i < arrivals.size(); ++i)
        delivery.push_back(arrivals[i] - sent[i]);
    return delivery;
}

} // namespace bench
