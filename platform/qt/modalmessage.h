#pragma once

#include "messagebox.h"

class QWidget;

namespace zappomat {

// A box with one OK button and no icon, titled "zappomat", that keeps
// presses from the window while it is open: ShowModalMessage returns once
// it is dismissed, and Open() tells the window's routing meanwhile. Qt's
// own modality is not used: Qt drops the window system's close request for
// a window that a modal box blocks (the close button of the title bar that
// Qt draws itself on GNOME's Wayland session, and WM_DELETE_WINDOW on X11),
// and closing the window must end the program in every state. The box is
// the window's modal dialog to the desktop and to a person nonetheless.
class ModalMessage : public MessageBox {
public:
    explicit ModalMessage(QWidget *parent) : owner(parent) {}

    void ShowModalMessage(const std::string &utf8) override;
    bool Open() const { return open; }

private:
    QWidget *owner;
    bool open = false;
};

} // namespace zappomat
