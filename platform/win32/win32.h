#pragma once

// Windows' headers, less the macro that would rename the MessageBox port
// the test procedure shows its messages through.
#include <windows.h>
#undef MessageBox

namespace zappomat {

// Windows hands pointers and handles over in the integer parameters of
// its messages and hooks, and in a window's user data.
template <class Pointer> Pointer PointerFrom(LONG_PTR parameter)
{
    return reinterpret_cast<Pointer>(parameter); // NOLINT(performance-no-int-to-ptr)
}

} // namespace zappomat
