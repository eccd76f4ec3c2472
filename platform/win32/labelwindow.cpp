#include "labelwindow.h"

#include "backingimage.h"
#include "habitualpresses.h"
#include "surfacewindow.h"
#include "utf16.h"

#include <cmath>

namespace zappomat {

namespace {

constexpr wchar_t ClassName[] = L"ZappomatLabel";

ATOM RegisterOnce(WNDPROC procedure)
{
    static const ATOM atom = [procedure] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = procedure;
        c.hInstance = GetModuleHandleW(nullptr);
        c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        c.lpszClassName = ClassName;
        return RegisterClassExW(&c);
    }();
    return atom;
}

} // namespace

LabelWindow::LabelWindow(SurfaceWindow &surface) : surface(surface)
{
    RegisterOnce(Procedure);
    window = CreateWindowExW(0, ClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                             surface.Handle(), nullptr, GetModuleHandleW(nullptr), this);
}

LabelWindow::~LabelWindow()
{
    if (window)
        DestroyWindow(window);
    if (font)
        DeleteObject(font);
}

void LabelWindow::SetCaption(const std::string &utf8)
{
    SetWindowTextW(window, Wide(utf8).c_str());
    InvalidateRect(window, nullptr, FALSE);
}

void LabelWindow::SetVisible(bool visible)
{
    ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
}

// Stored in pixels, so a label keeps its place and size when the unit changes.
float LabelWindow::Left() const
{
    return static_cast<float>(surface.PixelsToUnitsX(left));
}
float LabelWindow::Top() const
{
    return static_cast<float>(surface.PixelsToUnitsY(top));
}
float LabelWindow::Width() const
{
    return static_cast<float>(surface.PixelsToUnitsX(width));
}
float LabelWindow::Height() const
{
    return static_cast<float>(surface.PixelsToUnitsY(height));
}

void LabelWindow::SetLeft(float units)
{
    left = surface.UnitsToPixelsX(units);
    Place();
}

void LabelWindow::SetTop(float units)
{
    top = surface.UnitsToPixelsY(units);
    Place();
}

void LabelWindow::SetWidth(float units)
{
    width = surface.UnitsToPixelsX(units);
    Place();
}

void LabelWindow::SetHeight(float units)
{
    height = surface.UnitsToPixelsY(units);
    Place();
}

void LabelWindow::SetColours(Rgb textColour, Rgb backColour)
{
    text = textColour;
    back = backColour;
    InvalidateRect(window, nullptr, FALSE);
}

void LabelWindow::SetFont(const char *faceName, double size)
{
    face = Wide(faceName);
    points = size;
    MakeFont();
}

void LabelWindow::Rescale(double scale)
{
    left *= scale;
    top *= scale;
    width *= scale;
    height *= scale;
    MakeFont();
    Place();
}

void LabelWindow::MakeFont()
{
    LOGFONTW f{};
    f.lfHeight = -static_cast<LONG>(std::lround(points * surface.Dpi() / 72));
    f.lfWeight = FW_BOLD;
    f.lfCharSet = DEFAULT_CHARSET;
    f.lfQuality = DEFAULT_QUALITY;
    face.copy(f.lfFaceName, LF_FACESIZE - 1);
    HFONT made = CreateFontIndirectW(&f);
    if (font)
        DeleteObject(font);
    font = made;
    InvalidateRect(window, nullptr, FALSE);
}

void LabelWindow::Place()
{
    const auto round = [](double v) { return static_cast<int>(std::lround(v)); };
    // The same edges as a rectangle of these unrounded pixels would cover.
    const int x = round(left);
    const int y = round(top);
    MoveWindow(window, x, y, round(left + width) - x, round(top + height) - y, TRUE);
}

void LabelWindow::Paint()
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    RECT area{};
    GetClientRect(window, &area);
    HBRUSH brush = CreateSolidBrush(ToColorref(back));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    const int length = GetWindowTextLengthW(window);
    std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, caption.data(), length + 1);
    HGDIOBJ before = SelectObject(dc, font);
    SetTextColor(dc, ToColorref(text));
    SetBkMode(dc, TRANSPARENT);
    // Clipped to the label: what does not fit is cut off.
    DrawTextW(dc, caption.c_str(), length, &area, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, before);
    EndPaint(window, &ps);
}

LRESULT CALLBACK LabelWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_NCCREATE) {
        auto *self = static_cast<LabelWindow *>(reinterpret_cast<CREATESTRUCTW *>(l)->lpCreateParams);
        self->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto *self = reinterpret_cast<LabelWindow *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->Handle(message, w, l) : DefWindowProcW(window, message, w, l);
}

// The second press of a habitual double click stays with the label as
// none: labels show only while no disc awaits a response.
LRESULT LabelWindow::Handle(UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        if (OnPress && !surface.Presses().SecondOfHabitual())
            OnPress(ButtonCode(message, w));
        return message == WM_XBUTTONDOWN ? TRUE : 0;
    default:
        return DefWindowProcW(window, message, w, l);
    }
}

} // namespace zappomat
