#pragma once

#include "tempfolder.h"

#include <string>

namespace bench {

// The window icons where the package installs them, for as long as this
// lives: a data folder of its own, ahead of XDG_DATA_DIRS, holding each
// icon of packaging/ in the hicolor theme. A start-up then reads the icon
// as an installed program does, whether or not the package is installed.
class InstalledIcons {
public:
    InstalledIcons();
    ~InstalledIcons();
    InstalledIcons(const InstalledIcons &) = delete;
    InstalledIcons &operator=(const InstalledIcons &) = delete;

private:
    TempFolder folder; // first, so that a failed constructor removes it
    std::string dataDirs;
    bool hadDataDirs = false;
};

} // namespace bench
