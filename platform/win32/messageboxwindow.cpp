#include "messageboxwindow.h"

#include "texts.h"
#include "utf16.h"

namespace zappomat {

namespace {

// The hook procedure has no context argument; one box shows at a time.
HWND boxOwner = nullptr;
HWND box = nullptr;

} // namespace

LRESULT CALLBACK MessageBoxWindow::Activated(int code, WPARAM window, LPARAM details)
{
    if (code == HCBT_ACTIVATE && boxOwner) {
        const HWND activated = PointerFrom<HWND>(static_cast<LONG_PTR>(window));
        if (GetWindow(activated, GW_OWNER) == boxOwner) {
            box = activated;
            EnableWindow(boxOwner, TRUE);
        } else if (activated == boxOwner && box && IsWindowVisible(box)) {
            // The box keeps the keyboard, as a modal one does: a click on
            // the window still closes it or reaches the routing, but does
            // not take the box's place. As the box closes it hides first.
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, window, details);
}

void MessageBoxWindow::ShowModalMessage(const std::string &utf8)
{
    boxOwner = owner;
    HHOOK hook = SetWindowsHookExW(WH_CBT, Activated, nullptr, GetCurrentThreadId());
    open = true;
    MessageBoxW(owner, Wide(utf8).c_str(), Wide(MessageTitle).c_str(), MB_OK);
    open = false;
    if (hook)
        UnhookWindowsHookEx(hook);
    boxOwner = nullptr;
    box = nullptr;
}

} // namespace zappomat
