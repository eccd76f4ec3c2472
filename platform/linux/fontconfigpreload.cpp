/*
 * Runs FcInit on a thread from construction on; Wait joins it once, and later calls return
 * immediately.
 */
#include "fontconfigpreload.h"

#include <fontconfig/fontconfig.h>

namespace zappomat {

FontConfigPreload::FontConfigPreload() : reader([] { FcInit(); }) {}

FontConfigPreload::~FontConfigPreload()
{
    Wait();
}

void FontConfigPreload::Wait()
{
    if (reader.joinable())
        reader.join();
}

} // namespace zappomat
