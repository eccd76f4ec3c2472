/*
 * Builds the result text from the trial times. ResultText expects its list already sorted by
 * SortResults, as it joins the values in the order it finds them. It adds them up on the way, then
 * has FormatMean write the mean and MiddleValue pick the middle value from the list.
 */
#include "resulttext.h"

#include <charconv>
#include <cstdint>
#include <utility>

namespace zappomat {

void SortResults(ResultList &results)
{
    for (int pass = 0; pass < TrialCount; ++pass) {
        // One pass carries the largest value still out of place to its final position.
        for (int j = 1; j < TrialCount; ++j) {
            if (results[j - 1] > results[j])
                std::swap(results[j - 1], results[j]);
        }
    }
}

std::string FormatMean(double mean, const std::string &decimalSeparator)
{
    char digits[32];
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), mean,
                                                       std::chars_format::general, 15);
    std::string text;
    // to_chars writes no terminating null, so the loop ends at written.ptr. With a comma as
    // separator, 245.2 becomes 245,2.
    for (const char *c = digits; c != written.ptr; ++c) {
        if (*c == '.')
            text += decimalSeparator;
        else
            text += *c;
    }
    return text;
}

// For example, 301 and 304 give 605 / 2 = 302.
int MiddleValue(const ResultList &sorted)
{
    // Results are never negative, so integer division rounds down.
    return (sorted[12] + sorted[13]) / 2;
}

std::string ResultText(const ResultList &sorted, const std::string &decimalSeparator)
{
    std::string text;
    std::int64_t sum = 0; // 25 x 32767 does not fit 16 bits
    for (const std::int16_t result : sorted) {
        text += std::to_string(result);
        text += "  ";
        sum += result;
    }
    text.resize(text.size() - 2);
    text += "\r\n";
    text += " Schnitt: ";
    text += FormatMean(static_cast<double>(sum) / TrialCount, decimalSeparator);
    text += " Modalwert: ";
    text += std::to_string(MiddleValue(sorted));
    return text;
}

} // namespace zappomat
