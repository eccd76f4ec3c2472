#pragma once

// Windows' headers, less the macro that would rename the MessageBox port
// the test procedure shows its messages through.
#include <windows.h>
#undef MessageBox
