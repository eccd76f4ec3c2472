#pragma once

#include "win32.h"

namespace zappomat {

inline constexpr int DesignDpi = 96;
inline constexpr int TwipsPerInch = 1440;

// The window's dots per inch, with the per-monitor calls of Windows 10
// where they exist and the system's DPI before.
UINT WindowDpi(HWND window);
// The outer size for a client area of `client`, at `dpi`.
SIZE OuterSize(SIZE client, DWORD style, DWORD exStyle, UINT dpi);

} // namespace zappomat
