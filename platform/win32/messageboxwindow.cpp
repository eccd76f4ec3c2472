#include "messageboxwindow.h"

#include "texts.h"
#include "utf16.h"

namespace zappomat {

namespace {

// The hook procedure has no context argument; one box shows at a time.
HWND boxOwner = nullptr;

} // namespace

LRESULT CALLBACK MessageBoxWindow::Activated(int code, WPARAM window, LPARAM details)
{
    if (code == HCBT_ACTIVATE && boxOwner
        && GetWindow(PointerFrom<HWND>(static_cast<LONG_PTR>(window)), GW_OWNER) == boxOwner)
        EnableWindow(boxOwner, TRUE);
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
}

} // namespace zappomat
