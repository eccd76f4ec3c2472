#pragma once

#include "timedstart.h"

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace bench {

class ShmGrab;
class XScreen;

// Starts `command` and gives its pid and the ms from exec to its window's
// first painted frame: the first look at the window's area, through
// `grab` of the window's size, that shows a pixel other than the black
// root behind it. Stops the program and throws if its window is of
// another size, or it shows or paints nothing within 20 s.
std::pair<pid_t, double> StartToFirstPaint(XScreen &eyes, ShmGrab &grab,
                                           const std::vector<std::string> &command,
                                           const Environment &environment);

} // namespace bench
