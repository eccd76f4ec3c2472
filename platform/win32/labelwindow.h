#pragma once

#include "colour.h"
#include "placedlabel.h"

#include "win32.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zappomat {

class SurfaceWindow;

// A child window that paints its caption opaque, left-aligned, wrapped at
// words and cut off at its height. The caption is its window text, which
// a screen reader reads. Its geometry is in the surface's logical units.
class LabelWindow : public PlacedLabel {
public:
    explicit LabelWindow(SurfaceWindow &surface);
    ~LabelWindow() override;
    LabelWindow(const LabelWindow &) = delete;
    LabelWindow &operator=(const LabelWindow &) = delete;

    void SetCaption(const std::string &utf8) override;
    void SetVisible(bool visible) override;

    void SetColours(Rgb text, Rgb back);
    // A bold face at the window's DPI.
    void SetFont(const char *face, double points);
    // The window moved to a screen of another DPI.
    void Rescale(double scale);

    // A press on the label stays with the label.
    std::function<void(std::int16_t button)> OnPress;

private:
    template <class Owner> friend LRESULT CALLBACK Dispatch(HWND, UINT, WPARAM, LPARAM);
    void Attach(HWND created) { window = created; }
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void Paint();
    void Place(double x, double y, double w, double h) override;
    void MakeFont();

    SurfaceWindow &surface;
    HWND window = nullptr;
    HFONT font = nullptr;
    std::wstring fontFace;
    double fontPoints = 0;
    Rgb text = 0;
    Rgb back = 0;
};

} // namespace zappomat
