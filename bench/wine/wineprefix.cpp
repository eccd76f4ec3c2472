#include "wineprefix.h"

#include "clock.h"
#include "processes.h"

#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>

namespace bench {

namespace {

constexpr double BootDeadlineMs = 120000;

} // namespace

WinePrefix::WinePrefix(const std::string &display)
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zappomat-bench-wine.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no folder for the Wine prefix");
    folder = pattern;
    // Without Mono and Gecko the prefix boots in seconds and asks nothing;
    // the program needs neither.
    environment = {{"WINEPREFIX", folder},
                   {"WINEDEBUG", "-all"},
                   {"WINEDLLOVERRIDES", "mscoree,mshtml="},
                   {"DISPLAY", display}};
    // In the foreground, so that it is the bench's child and ends with it.
    server = Spawn("/usr/bin/wineserver", {"--foreground", "--persistent"}, environment, true);
    const pid_t boot = Spawn("/usr/bin/wineboot", {"--init"}, environment, true);
    int status = 0;
    for (const double deadline = Now() + BootDeadlineMs; waitpid(boot, &status, WNOHANG) == 0;) {
        if (Now() > deadline || !Running(server)) {
            Stop(boot);
            End();
            throw std::runtime_error("the Wine prefix did not boot");
        }
        Nap(50000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        End();
        throw std::runtime_error("wineboot failed in " + folder);
    }
}

WinePrefix::~WinePrefix()
{
    End();
}

// Ends every process of the prefix, its services and the desktop process
// that a program's first window started among them: these outlive a
// server that is merely stopped. Then the prefix goes.
void WinePrefix::End()
{
    int status = 0;
    Output("/usr/bin/wineserver", {"--kill"}, environment, status);
    Stop(server);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace bench
