#pragma once

#include "win32.h"

namespace zappomat {

// Registers a window class once per name; no CS_DBLCLKS, so a second
// press in quick succession arrives as a press.
void RegisterWindowClass(const wchar_t *name, WNDPROC procedure, HICON icon);

// A window procedure that hands each message to the object the window was
// created for (CreateWindowExW's last argument): its Attach on creation,
// then its Handle.
template <class Owner> LRESULT CALLBACK Dispatch(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_NCCREATE) {
        auto *owner = static_cast<Owner *>(PointerFrom<CREATESTRUCTW *>(l)->lpCreateParams);
        owner->Attach(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    }
    auto *owner = PointerFrom<Owner *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return owner ? owner->Handle(message, w, l) : DefWindowProcW(window, message, w, l);
}

} // namespace zappomat
