#include "habitualpresses.h"

namespace zappomat {

namespace {

// The hook procedure has no context argument; there is one window thread.
HabitualPresses *current = nullptr;

} // namespace

std::int16_t ButtonCode(UINT message, WPARAM w)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        return 1;
    case WM_RBUTTONDOWN:
        return 2;
    case WM_MBUTTONDOWN:
        return 4;
    case WM_XBUTTONDOWN:
        return GET_XBUTTON_WPARAM(w) == XBUTTON2 ? 16 : 8;
    default:
        return 0;
    }
}

HabitualPresses::HabitualPresses(TickCounter &clock)
    : clock(clock), hook(SetWindowsHookExW(WH_MOUSE, Hook, nullptr, GetCurrentThreadId()))
{
    current = this;
}

HabitualPresses::~HabitualPresses()
{
    if (hook)
        UnhookWindowsHookEx(hook);
    current = nullptr;
}

LRESULT CALLBACK HabitualPresses::Hook(int code, WPARAM message, LPARAM details)
{
    if (code == HC_ACTION && current) {
        const auto *mouse = PointerFrom<const MOUSEHOOKSTRUCTEX *>(details);
        const WPARAM w = mouse->mouseData; // the X button in its high word, as a wParam has it
        if (const std::int16_t button = ButtonCode(static_cast<UINT>(message), w)) {
            // The desktop's double-click rectangle is centred on the first press.
            const ScreenPoint reach{GetSystemMetrics(SM_CXDOUBLECLK) / 2,
                                    GetSystemMetrics(SM_CYDOUBLECLK) / 2};
            current->second = current->pairing.Press(button, current->clock.timeGetTime(),
                                                     ScreenPoint{mouse->pt.x, mouse->pt.y}, reach);
        }
    }
    return CallNextHookEx(nullptr, code, message, details);
}

bool HabitualPresses::SecondOfHabitual() const
{
    return second;
}

} // namespace zappomat
