#pragma once

#include "colour.h"
#include "label.h"

#include <QLabel>

#include <cstdint>
#include <functional>

namespace zappomat {

class SurfaceWidget;

// An opaque, left-aligned label that wraps at word boundaries and cuts off
// what does not fit. Its geometry is in the surface's logical units.
class LabelWidget : public QLabel, public Label {
public:
    explicit LabelWidget(SurfaceWidget &surface);

    void SetCaption(const std::string &utf8) override;
    std::string Caption() const;
    void SetVisible(bool visible) override { setVisible(visible); }
    float Height() const override;

    float Left() const;
    float Top() const;
    float Width() const;
    void SetLeft(float units);
    void SetTop(float units);
    void SetWidth(float units);
    void SetHeight(float units);

    void SetColours(Rgb text, Rgb back);

    // A press on the label stays with the label.
    std::function<void(std::int16_t button)> OnPress;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void Place();

    SurfaceWidget &surface;
    QRectF pixels; // device-independent, unrounded
};

} // namespace zappomat
