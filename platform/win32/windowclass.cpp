/*
 * Registers window classes under the program's own module, remembering names across calls.
 */
#include "windowclass.h"

#include <set>
#include <string>

namespace zappomat {

void RegisterWindowClass(const wchar_t *name, WNDPROC procedure, HICON icon)
{
    static std::set<std::wstring> registered;
    // For a name seen before, the first call's procedure and icon stay.
    if (!registered.insert(name).second)
        return;
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = procedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hIcon = icon;
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.lpszClassName = name;
    RegisterClassExW(&c);
}

} // namespace zappomat
