/*
 * Draws a caption as a child window of the surface, keeping the text in the window itself and the
 * colours and font in members. The setters only store a value and invalidate, and the drawing
 * happens when WM_PAINT reaches Paint. Presses go from Handle to OnPress, filtered by the
 * surface's double-click verdict. The surface must have its window before a label is made.
 */
#include "labelwindow.h"

#include "backingimage.h"
#include "habitualpresses.h"
#include "surfacewindow.h"
#include "utf16.h"
#include "windowclass.h"

#include <cmath>

namespace zappomat {

namespace {

constexpr wchar_t ClassName[] = L"ZappomatLabel";

} // namespace

LabelWindow::LabelWindow(SurfaceWindow &surface) : PlacedLabel(surface), surface(surface)
{
    RegisterWindowClass(ClassName, Dispatch<LabelWindow>, nullptr);
    // Created visible but with no size, so nothing shows until Place gives it one.
    window = CreateWindowExW(0, ClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, surface.Handle(),
                             nullptr, GetModuleHandleW(nullptr), this);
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

void LabelWindow::SetColours(Rgb textColour, Rgb backColour)
{
    text = textColour;
    back = backColour;
    InvalidateRect(window, nullptr, FALSE);
}

void LabelWindow::SetFont(const char *face, double points)
{
    fontFace = Wide(face);
    fontPoints = points;
    MakeFont();
}

void LabelWindow::Rescale(double scale)
{
    // The size comes from the surface's DPI, not from `scale`, so the surface must hold its new
    // DPI by now; repeated moves between screens add no rounding error.
    MakeFont();
    PlacedLabel::Rescale(scale);
}

void LabelWindow::MakeFont()
{
    LOGFONTW f{};
    // A point is 1/72 inch: 12 points at 144 DPI give 24 pixels. The minus sign asks for character
    // height without the internal leading.
    f.lfHeight = -static_cast<LONG>(std::lround(fontPoints * surface.Dpi() / 72));
    f.lfWeight = FW_BOLD;
    f.lfCharSet = DEFAULT_CHARSET;
    f.lfQuality = DEFAULT_QUALITY;
    // The copy adds no terminator; the zeroed structure supplies it, as the last element is never
    // written.
    fontFace.copy(f.lfFaceName, LF_FACESIZE - 1);
    HFONT made = CreateFontIndirectW(&f);
    if (font)
        DeleteObject(font);
    font = made;
    InvalidateRect(window, nullptr, FALSE);
}

void LabelWindow::Place(double x, double y, double w, double h)
{
    const auto round = [](double v) { return static_cast<int>(std::lround(v)); };
    MoveWindow(window, round(x), round(y), round(w), round(h), TRUE);
    // A new width wraps the text anew: the whole label is repainted, also
    // where it kept its place (a resize invalidates only what it exposes).
    InvalidateRect(window, nullptr, FALSE);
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
    // One more than the length, for the terminator GetWindowTextW writes.
    std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, caption.data(), length + 1);
    HGDIOBJ before = SelectObject(dc, font);
    SetTextColor(dc, ToColorref(text));
    SetBkMode(dc, TRANSPARENT);
    // Clipped to the label: what does not fit is cut off.
    DrawTextW(dc, caption.c_str(), length, &area, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    // A font still selected into a device context must not be deleted, as MakeFont may do later.
    SelectObject(dc, before);
    EndPaint(window, &ps);
}

// The second press of a habitual double click stays with the label as
// none: labels show only while no disc awaits a response.
LRESULT LabelWindow::Handle(UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only flicker.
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
