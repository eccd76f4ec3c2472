#pragma once

#include "colour.h"
#include "label.h"

#include "win32.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zappomat {

class SurfaceWindow;

// A child window that paints its caption opaque, left-aligned, wrapped at
// words and cut off at its height. The caption is its window text, which
// a screen reader reads. Its geometry is in the surface's logical units.
class LabelWindow : public Label {
public:
    explicit LabelWindow(SurfaceWindow &surface);
    ~LabelWindow() override;
    LabelWindow(const LabelWindow &) = delete;
    LabelWindow &operator=(const LabelWindow &) = delete;

    void SetCaption(const std::string &utf8) override;
    void SetVisible(bool visible) override;
    float Height() const override;

    float Left() const;
    float Top() const;
    float Width() const;
    void SetLeft(float units);
    void SetTop(float units);
    void SetWidth(float units);
    void SetHeight(float units);

    void SetColours(Rgb text, Rgb back);
    // A bold face at the window's DPI.
    void SetFont(const char *face, double points);
    // The window moved to a screen of another DPI.
    void Rescale(double scale);

    // A press on the label stays with the label.
    std::function<void(std::int16_t button)> OnPress;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void Paint();
    void Place();
    void MakeFont();

    SurfaceWindow &surface;
    HWND window = nullptr;
    HFONT font = nullptr;
    std::wstring face;
    double points = 0;
    Rgb text = 0;
    Rgb back = 0;
    // Screen pixels, unrounded.
    double left = 0, top = 0, width = 0, height = 0;
};

} // namespace zappomat
