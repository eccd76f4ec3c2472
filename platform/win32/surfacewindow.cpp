#include "surfacewindow.h"

#include "dpi.h"
#include "dwmsync.h"
#include "qpcclock.h"
#include "utf16.h"
#include "windowclass.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zappomat {

namespace {

constexpr wchar_t ClassName[] = L"Zappomat";
// The labels are child windows, which the surface's paint leaves alone.
constexpr DWORD Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// More than any window: a clear erases all of it.
constexpr LONG Everywhere = std::numeric_limits<LONG>::max() / 2;

RECT Intersection(const RECT &a, const RECT &b)
{
    RECT r{};
    IntersectRect(&r, &a, &b);
    return r;
}

} // namespace

SurfaceWindow::SurfaceWindow(const std::string &caption, SIZE clientTwips)
    : DrawingSurface(std::make_unique<QpcTickCounter>(),
                     static_cast<double>(DesignDpi) / TwipsPerInch),
      designTwips(clientTwips), display(std::make_unique<DwmSync>(Clock()))
{
    RegisterWindowClass(ClassName, Dispatch<SurfaceWindow>,
                        LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));
    window = CreateWindowExW(0, ClassName, Wide(caption).c_str(), Style, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                             GetModuleHandleW(nullptr), this);
    dpi = WindowDpi(window);
    ResetUnits(static_cast<double>(dpi) / TwipsPerInch);
    // The design's client size at the DPI of the screen the window is on.
    const SIZE design{MulDiv(designTwips.cx, static_cast<int>(dpi), TwipsPerInch),
                      MulDiv(designTwips.cy, static_cast<int>(dpi), TwipsPerInch)};
    const SIZE outer = OuterSize(design, Style, 0, dpi);
    SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ReadClientSize();
    timers.PostTo(window);
}

SurfaceWindow::~SurfaceWindow()
{
    if (window)
        DestroyWindow(window);
}

void SurfaceWindow::Show()
{
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
}

// The client area as it was last shown: a minimised window keeps its size,
// as the disc drawn meanwhile has to show when it is restored.
SIZE SurfaceWindow::ClientSize() const
{
    return client;
}

void SurfaceWindow::ReadClientSize()
{
    RECT r{};
    GetClientRect(window, &r);
    client = SIZE{r.right, r.bottom};
}

int SurfaceWindow::WindowWidth() const
{
    RECT r{};
    GetWindowRect(window, &r);
    return MulDiv(r.right - r.left, TwipsPerInch, static_cast<int>(dpi));
}

int SurfaceWindow::WindowHeight() const
{
    RECT r{};
    GetWindowRect(window, &r);
    return MulDiv(r.bottom - r.top, TwipsPerInch, static_cast<int>(dpi));
}

void SurfaceWindow::SetBackgroundColour(Rgb colour)
{
    background = colour;
    drawn = RECT{0, 0, Everywhere, Everywhere};
}

// What lies outside a window made smaller is kept for when it grows again,
// but no more of it than the screen's size.
bool SurfaceWindow::EnsureImage(double scale)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const SIZE screen{monitor.rcMonitor.right - monitor.rcMonitor.left,
                      monitor.rcMonitor.bottom - monitor.rcMonitor.top};
    image.Cover(ClientSize(), screen, background, scale);
    return !image.Empty();
}

void SurfaceWindow::Include(RECT area)
{
    UnionRect(&drawn, &drawn, &area);
}

// Painted before this returns: UpdateWindow sends WM_PAINT at once.
void SurfaceWindow::Repaint(const RECT &area)
{
    InvalidateRect(window, &area, FALSE);
    UpdateWindow(window);
}

HGDIOBJ SurfaceWindow::Pen(Rgb colour, bool flat) const
{
    const int width = MulDiv(LineWidth(), static_cast<int>(dpi), DesignDpi);
    const LOGBRUSH brush{BS_SOLID, ToColorref(colour), 0};
    // Flat caps: a line is exactly as long as its end points say.
    const DWORD caps = flat ? PS_ENDCAP_FLAT : PS_ENDCAP_ROUND;
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | caps | PS_JOIN_MITER, static_cast<DWORD>(width),
                        &brush, 0, nullptr);
}

void SurfaceWindow::ClearSurface()
{
    if (!EnsureImage() || IsRectEmpty(&drawn))
        return;
    const SIZE size = image.Size();
    const RECT area = Intersection(drawn, RECT{0, 0, size.cx, size.cy});
    HBRUSH brush = CreateSolidBrush(ToColorref(background));
    FillRect(image.Dc(), &area, brush);
    DeleteObject(brush);
    // On the screen before whatever the caller does next: a message box, the
    // labels or the chart must not show with the disc still beside them.
    // The timed paths read the clock before they clear.
    display->BeforeRepaint();
    Repaint(area);
    display->WaitUntilShown();
    clearShown = ClearShown{static_cast<std::uint32_t>(GetTickCount()), Clock().timeGetTime()};
    drawn = RECT{0, 0, 0, 0};
}

void SurfaceWindow::DrawLine(double x1, double y1, double x2, double y2, Rgb colour)
{
    if (!EnsureImage())
        return;
    const POINT from{static_cast<LONG>(std::lround(UnitsToPixelsX(x1))),
                     static_cast<LONG>(std::lround(UnitsToPixelsY(y1)))};
    const POINT to{static_cast<LONG>(std::lround(UnitsToPixelsX(x2))),
                   static_cast<LONG>(std::lround(UnitsToPixelsY(y2)))};
    HDC dc = image.Dc();
    HGDIOBJ pen = Pen(colour, true);
    HGDIOBJ before = SelectObject(dc, pen);
    SetROP2(dc, CurrentRasterMode() == RasterMode::NotCopyPen ? R2_NOTCOPYPEN : R2_COPYPEN);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    SelectObject(dc, before);
    DeleteObject(pen);
    const LONG margin = MulDiv(LineWidth(), static_cast<int>(dpi), DesignDpi) + 1;
    const RECT area{std::min(from.x, to.x) - margin, std::min(from.y, to.y) - margin,
                    std::max(from.x, to.x) + margin, std::max(from.y, to.y) + margin};
    Include(area);
    InvalidateRect(window, &area, FALSE);
}

void SurfaceWindow::DrawDisc(double cx, double cy, double radius)
{
    if (!EnsureImage())
        return;
    const double x = UnitsToPixelsX(cx);
    const double y = UnitsToPixelsY(cy);
    // With different units on the two axes the vertical one sizes the
    // disc, which keeps it within the window's height.
    const double r = UnitsToPixelsY(radius);
    const RECT box{static_cast<LONG>(std::lround(x - r)), static_cast<LONG>(std::lround(y - r)),
                   static_cast<LONG>(std::lround(x + r)), static_cast<LONG>(std::lround(y + r))};
    HDC dc = image.Dc();
    HGDIOBJ pen = Pen(ForegroundColour(), false);
    HBRUSH brush = CreateSolidBrush(ToColorref(FillColour()));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    SetROP2(dc, CurrentRasterMode() == RasterMode::NotCopyPen ? R2_NOTCOPYPEN : R2_COPYPEN);
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    const LONG reach = MulDiv(LineWidth(), static_cast<int>(dpi), DesignDpi) + 1;
    RECT area = box;
    InflateRect(&area, reach, reach);
    Include(area);
    // Painted, and on the screen before this returns, so that the caller's
    // next tick reading is the moment the disc shows: the display's own
    // report of that moment where it gives one, else the clock.
    display->BeforeRepaint();
    Repaint(area);
    MarkShown(display->WaitUntilShown());
}

void SurfaceWindow::Paint()
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    HBRUSH brush = CreateSolidBrush(ToColorref(background));
    if (image.Empty()) {
        // Nothing drawn yet: the start screen needs no image of its own.
        FillRect(dc, &ps.rcPaint, brush);
    } else {
        EnsureImage();
        const SIZE size = image.Size();
        const RECT inside = Intersection(ps.rcPaint, RECT{0, 0, size.cx, size.cy});
        BitBlt(dc, inside.left, inside.top, inside.right - inside.left, inside.bottom - inside.top,
               image.Dc(), inside.left, inside.top, SRCCOPY);
    }
    DeleteObject(brush);
    EndPaint(window, &ps);
}

void SurfaceWindow::Resized()
{
    ReadClientSize();
    ResetUnits(static_cast<double>(dpi) / TwipsPerInch);
    if (!image.Empty())
        EnsureImage();
    if (OnResize)
        OnResize();
}

// The window keeps its size in inches: Windows suggests the outer size at
// the new DPI, the image and the labels scale with it.
void SurfaceWindow::DpiChanged(UINT newDpi, const RECT &suggested)
{
    const double scale = static_cast<double>(newDpi) / dpi;
    dpi = newDpi;
    drawn = RECT{static_cast<LONG>(drawn.left * scale), static_cast<LONG>(drawn.top * scale),
                 static_cast<LONG>(std::ceil(std::min<double>(drawn.right * scale, Everywhere))),
                 static_cast<LONG>(std::ceil(std::min<double>(drawn.bottom * scale, Everywhere)))};
    if (!image.Empty())
        EnsureImage(scale);
    if (OnDpiChange)
        OnDpiChange(scale);
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SurfaceWindow::Press(std::int16_t button)
{
    const PressHandler &handler = presses.SecondOfHabitual() ? OnSecondPress : OnPress;
    // The message time is the system tick's, the clock GetTickCount reads.
    const auto stamp = static_cast<std::uint32_t>(GetMessageTime());
    SetPressMade(clearShown ? MadeByClear(stamp, clearShown->messageTime, clearShown->ticks)
                            : std::nullopt);
    if (handler)
        handler(button);
    SetPressMade(std::nullopt);
}

LRESULT SurfaceWindow::Handle(UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case TimerThread::TickMessage:
        timers.Deliver(w, l);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT:
        Paint();
        return 0;
    case WM_SIZE:
        if (w != SIZE_MINIMIZED)
            Resized();
        return 0;
    case WM_DPICHANGED:
        DpiChanged(HIWORD(w), *PointerFrom<const RECT *>(l));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        Press(ButtonCode(message, w));
        return 0;
    case WM_XBUTTONDOWN:
        Press(ButtonCode(message, w));
        return TRUE;
    case WM_CLOSE:
    case WM_ENDSESSION:
        if (OnClose)
            OnClose();
        return 0;
    default:
        return DefWindowProcW(window, message, w, l);
    }
}

} // namespace zappomat
