#pragma once

#include "displaysync.h"

#include <memory>

class QWidget;

namespace zappomat {

// The way of the display system the program runs on, chosen here and
// nowhere else.
std::unique_ptr<DisplaySync> MakeDisplaySync(QWidget &widget);

} // namespace zappomat
