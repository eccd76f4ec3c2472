#pragma once

#include "measured.h"

namespace bench {

// A table per program with a group of columns per display system, then a
// summary with a row per display system, the first program's figures
// before the last one's.
void PrintTables(const Results &results);

} // namespace bench
