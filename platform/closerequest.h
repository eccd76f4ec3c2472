#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>

class QWidget;

namespace zappomat {

// Turns the window manager's close request (WM_DELETE_WINDOW) for one
// top-level widget into that widget's close(). Qt drops such a request
// while a modal message box blocks the widget, yet closing the window must
// end the program in every state. Without X11 it stands aside: Qt's Wayland
// plugin closes the window on the compositor's request (xdg_toplevel.close)
// even while a message box blocks it.
class CloseRequest : public QAbstractNativeEventFilter {
public:
    explicit CloseRequest(QWidget &window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget &window;
    std::uint32_t protocols = 0;    // atom WM_PROTOCOLS
    std::uint32_t deleteWindow = 0; // atom WM_DELETE_WINDOW
};

} // namespace zappomat
