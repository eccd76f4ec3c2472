/*
 * Builds a temporary icon theme folder from the packaging's icons and puts it first in this
 * process's XDG_DATA_DIRS, until the destructor restores the variable. Programs inherit the
 * variable as they start, so the object must be made before them.
 */
#include "installedicons.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace bench {

namespace fs = std::filesystem;

InstalledIcons::InstalledIcons() : folder("zappomat-bench-icons")
{
    const fs::path packaging(ZAPPOMAT_PACKAGING);
    const std::string id(ZAPPOMAT_APP_ID);
    const std::pair<const char *, const char *> icons[] = {{"scalable", ".svg"},
                                                           {"128x128", ".png"}};
    // Without them the start-ups would be measured as no installed program runs.
    for (const auto &[size, suffix] : icons)
        if (!fs::exists(packaging / (id + suffix)))
            throw std::runtime_error("no icon " + (packaging / (id + suffix)).string());
    // The program may run as the session's own user.
    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_read
                                       | fs::perms::group_exec | fs::perms::others_read
                                       | fs::perms::others_exec);
    for (const auto &[size, suffix] : icons) {
        // The path the icon theme lookup expects below a data folder, such as
        // icons/hicolor/128x128/apps.
        const fs::path apps = fs::path(folder.Path()) / "icons" / "hicolor" / size / "apps";
        fs::create_directories(apps);
        fs::copy_file(packaging / (id + suffix), apps / (id + suffix));
    }
    // Unset and empty are told apart, so that the destructor can bring back either.
    if (const char *old = std::getenv("XDG_DATA_DIRS")) {
        hadDataDirs = true;
        dataDirs = old;
    }
    // The system's folders after it, for the theme's index.
    const std::string rest = hadDataDirs && !dataDirs.empty() ? dataDirs
                                                              : "/usr/local/share:/usr/share";
    // With the variable unset or empty this gives the folder, then /usr/local/share:/usr/share,
    // the defaults that setting it would otherwise hide.
    setenv("XDG_DATA_DIRS", (folder.Path() + ":" + rest).c_str(), 1);
}

InstalledIcons::~InstalledIcons()
{
    if (hadDataDirs)
        setenv("XDG_DATA_DIRS", dataDirs.c_str(), 1);
    else
        unsetenv("XDG_DATA_DIRS");
}

} // namespace bench
