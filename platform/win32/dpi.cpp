#include "dpi.h"

namespace zappomat {

namespace {

// Looked up at run time: they came with Windows 10 1607, and a static
// import would keep the program from starting on anything older.
template <class Function> Function User32(const char *name)
{
    return reinterpret_cast<Function>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

} // namespace

UINT WindowDpi(HWND window)
{
    static const auto forWindow = User32<UINT(WINAPI *)(HWND)>("GetDpiForWindow");
    if (forWindow)
        if (const UINT dpi = forWindow(window))
            return dpi;
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : DesignDpi;
}

SIZE OuterSize(SIZE client, DWORD style, DWORD exStyle, UINT dpi)
{
    static const auto forDpi = User32<BOOL(WINAPI *)(LPRECT, DWORD, BOOL, DWORD, UINT)>(
        "AdjustWindowRectExForDpi");
    RECT r{0, 0, client.cx, client.cy};
    if (!forDpi || !forDpi(&r, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

} // namespace zappomat
