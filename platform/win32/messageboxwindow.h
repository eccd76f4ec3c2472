#pragma once

#include "messagebox.h"
#include "win32.h"

namespace zappomat {

// Windows' own message box with OK only and no icon, titled "zappomat",
// owned by the window, so it stays above it. Ticks go on: its modal loop
// dispatches the timer thread's posts to the window.
//
// Windows disables a message box's owner, and a disabled window ignores
// its close button and the window manager's close request; but closing
// must end the program in every state. So the owner is enabled again as
// soon as the box shows, and Open() tells the window's routing to keep
// presses from the test meanwhile. The window is kept from being activated
// while the box shows, so the keyboard stays the box's.
class MessageBoxWindow : public MessageBox {
public:
    explicit MessageBoxWindow(HWND owner) : owner(owner) {}

    void ShowModalMessage(const std::string &utf8) override;
    bool Open() const { return open; }

private:
    static LRESULT CALLBACK Activated(int code, WPARAM window, LPARAM details);

    HWND owner;
    bool open = false;
};

} // namespace zappomat
