#pragma once

#include "colour.h"

namespace zappomat::design {

inline constexpr const char *Caption = "Zappomat";
inline constexpr Rgb Background = Black;
inline constexpr int LineWidth = 5; // pixels
inline constexpr Rgb FillColour = Red;
inline constexpr int ClientWidth = 11880; // twips: 792 pixels
inline constexpr int ClientHeight = 8595; // twips: 573 pixels

struct LabelDesign {
    const char *caption;
    float left, top, width, height; // twips
    Rgb background, text;
    const char *font;
    double points;
    bool visible;
};

inline constexpr LabelDesign Label1{
    nullptr, 0, 0, 3975, 3735, Black, White, "Arial Black", 12, true,
};
inline constexpr LabelDesign Label2{
    "Label2", 0, 6240, 1215, 495, Black, White, "Tahoma", 9.75, false,
};

// The layout guard: an axis shorter than this many units is
// redefined to measure exactly this many.
inline constexpr float MinimumScale = 1000;

} // namespace zappomat::design
