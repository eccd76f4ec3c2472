/*
 * Gives a desk without a Reader of its own the accessibility bus's.
 */
#include "desk.h"

#include "atspireader.h"

namespace bench {

std::unique_ptr<ResultReader> Desk::Reader()
{
    return std::make_unique<AtSpiReader>();
}

} // namespace bench
