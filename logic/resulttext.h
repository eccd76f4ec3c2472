#pragma once

#include "teststate.h"

#include <string>

namespace zappomat {

using ResultList = std::array<std::int16_t, TrialCount>;

// Exchange sort in place: 25 full passes, neighbours swapped when the
// first is strictly greater. Ascending afterwards.
void SortResults(ResultList &results);

// The mean in general format: up to 15 significant digits, no trailing
// zeros, no separator for a whole number.
std::string FormatMean(double mean, const std::string &decimalSeparator);

// Integer part of the mean of the 13th and 14th smallest results.
int MiddleValue(const ResultList &sorted);

// Two lines: the sorted results joined by two spaces, then the mean and
// the middle value.
std::string ResultText(const ResultList &sorted, const std::string &decimalSeparator);

} // namespace zappomat
