#pragma once

#include "colour.h"
#include "placedlabel.h"

#include <QLabel>

#include <cstdint>
#include <functional>

namespace zappomat {

class SurfaceWidget;

// An opaque, left-aligned label that wraps at word boundaries and cuts off
// what does not fit. Its geometry is in the surface's logical units, over
// device-independent pixels.
class LabelWidget : public QLabel, public PlacedLabel {
public:
    explicit LabelWidget(SurfaceWidget &surface);

    void SetCaption(const std::string &utf8) override;
    std::string Caption() const;
    void SetVisible(bool visible) override { setVisible(visible); }

    void SetColours(Rgb text, Rgb back);
    // The face in bold, or one with its metrics.
    void SetFont(const char *face, double points);

    // A press on the label stays with the label.
    std::function<void(std::int16_t button)> OnPress;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void Place(double x, double y, double w, double h) override;

    SurfaceWidget &surface;
};

} // namespace zappomat
