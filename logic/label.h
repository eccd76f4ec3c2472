#pragma once

#include <string>

namespace zappomat {

// A text label on the window; sizes are in the window's logical units.
class Label {
public:
    virtual ~Label() = default;

    virtual void SetCaption(const std::string &utf8) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual float Height() const = 0;
};

} // namespace zappomat
