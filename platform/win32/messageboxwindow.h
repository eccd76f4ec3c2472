#pragma once

#include "messagebox.h"

#include "win32.h"

namespace zappomat {

// Windows' own message box with OK only and no icon, titled "zappomat",
// owned by the window, which it disables while it is open. Ticks go on:
// its modal loop dispatches the timer thread's posts to the window. Open()
// tells the window's routing meanwhile.
class MessageBoxWindow : public MessageBox {
public:
    explicit MessageBoxWindow(HWND owner) : owner(owner) {}

    void ShowModalMessage(const std::string &utf8) override;
    bool Open() const { return open; }

private:
    HWND owner;
    bool open = false;
};

} // namespace zappomat
