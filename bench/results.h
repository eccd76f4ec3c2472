#pragma once

#include "measured.h"

#include <string>
#include <vector>

namespace bench {

// Appends a run's results to `path` as lines of text: one field of one
// program on one display system a line, numbers with full precision.
void WriteResults(const Results &results, const std::string &path);

// The results of several runs as one: display systems in the order they
// first come, programs matched by their labels.
Results ReadResults(const std::vector<std::string> &paths);

} // namespace bench
