#pragma once

namespace zappomat {

// Names the program as its installed desktop entry does, so that desktops
// match its windows to the entry: the Wayland app_id (the X11 WM_CLASS
// follows the application name, which the entry's StartupWMClass names),
// and the window icon the package installs in the icon theme. Without an
// installed icon the windows keep the desktop's default one. Call before
// any window is shown.
void UseDesktopIdentity();

} // namespace zappomat
