#include "dwmsync.h"

#include "qpcclock.h"
#include "reportedmoment.h"

#include "win32.h"

#include <dwmapi.h>

namespace zappomat {

std::optional<std::uint32_t> DwmSync::WaitUntilShown()
{
    GdiFlush();
    BOOL composed = FALSE;
    if (FAILED(DwmIsCompositionEnabled(&composed)) || !composed) {
        // A window system may keep a window's drawing until its thread
        // next waits for messages (Wine hands it to the X server then); a
        // wait that returns at once hands it over now. Elsewhere it does
        // nothing.
        // cppcheck-suppress nullPointer ; no handles, so none to point at
        MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
        return std::nullopt;
    }
    if (FAILED(DwmFlush()))
        return std::nullopt;
    DWM_TIMING_INFO timing{};
    timing.cbSize = sizeof timing;
    if (FAILED(DwmGetCompositionTimingInfo(nullptr, &timing)))
        return std::nullopt;
    // The latest vertical blank, at which the flushed frame went up; the
    // span rule drops it where it came before the repaint began.
    const auto shown = static_cast<std::uint32_t>(
        Qpc::Milliseconds(static_cast<std::int64_t>(timing.qpcVBlank)));
    if (!WithinSpan(shown, start, clock.timeGetTime()))
        return std::nullopt;
    return shown;
}

} // namespace zappomat
