#pragma once

#include "label.h"
#include "surface.h"

#include <functional>
#include <string>
#include <vector>

namespace zappomat::testing {

struct Line {
    double x1, y1, x2, y2;
    Rgb colour;
    RasterMode mode;
};

struct Disc {
    double cx, cy, radius;
    Rgb fill;
    RasterMode mode;
};

// Records what is drawn since the last clear.
class FakeSurface : public Surface {
public:
    float SurfaceWidth() const override { return width; }
    float SurfaceHeight() const override { return height; }
    int WindowWidth() const override { return windowWidth; }
    int WindowHeight() const override { return windowHeight; }
    Rgb FillColour() const override { return fill; }
    void SetFillColour(Rgb colour) override { fill = colour; }
    void SetRasterMode(RasterMode m) override { mode = m; }
    void ClearSurface() override
    {
        ++clears;
        lines.clear();
        discs.clear();
        if (WhileClearing)
            WhileClearing();
    }
    void DrawLine(double x1, double y1, double x2, double y2, Rgb colour) override
    {
        lines.push_back({x1, y1, x2, y2, colour, mode});
    }
    void DrawDisc(double cx, double cy, double radius) override
    {
        discs.push_back({cx, cy, radius, fill, mode});
        if (WhileDrawing)
            WhileDrawing();
    }

    unsigned ShownWithin() const override { return shownWithin; }

    bool DiscShowing() const { return !discs.empty(); }

    // Design client area in twips, with a frame around it.
    float width = 11880;
    float height = 8595;
    int windowWidth = 12120;
    int windowHeight = 9180;
    Rgb fill = Red;
    RasterMode mode = RasterMode::CopyPen;
    int clears = 0;
    unsigned shownWithin = 0;
    std::vector<Line> lines;
    std::vector<Disc> discs;
    // Runs before DrawDisc returns, e.g. to let the wait for the display pass.
    std::function<void()> WhileDrawing;
    // Runs before ClearSurface returns: the wait until the clear is shown.
    std::function<void()> WhileClearing;
};

class FakeLabel : public Label {
public:
    void SetCaption(const std::string &utf8) override { caption = utf8; }
    void SetVisible(bool v) override { visible = v; }
    float Height() const override { return height; }

    std::string caption;
    bool visible = false;
    float height = 495;
};

} // namespace zappomat::testing
