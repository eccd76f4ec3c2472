/*
 * Reduces lists of measured numbers to a few order statistics and prints them as a Markdown table.
 * Summarise boils one list down to a Summary, and Table turns summaries or ready text into rows of
 * seven strings. Nothing is printed until Print walks the rows in the order they were added.
 */
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

// Taken by value: the sort works on a copy and the caller's order survives.
Summary Summarise(std::vector<double> v)
{
    Summary s;
    s.n = v.size();
    // n stays 0 here, which Row takes as the sign to print dashes.
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    s.min = v.front();
    s.max = v.back();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    // Ranks count from 1: n = 30 gives ceil(28.5) = 29, so index 28; n = 10 gives rank 10, the
    // maximum.
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
    s.p95 = v[std::max<std::size_t>(rank, 1) - 1];
    return s;
}

std::vector<double> Absolute(const std::vector<double> &values)
{
    std::vector<double> a;
    a.reserve(values.size());
    for (double x : values)
        a.push_back(std::fabs(x));
    return a;
}

std::string Fixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

void Table::Row(const std::string &what, const Summary &s, const std::string &target,
                int d)
{
    if (s.n == 0) {
        rows.push_back({what, "0", "-", "-", "-", "-", target});
        return;
    }
    rows.push_back({what, std::to_string(s.n),
                    Fixed(s.min, d), Fixed(s.median, d), Fixed(s.p95, d), Fixed(s.max, d), target});
}

void Table::Text(const std::string &what, const std::string &figure, const std::string &target)
{
    // Print knows a text row by these empty cells; Row never leaves them empty.
    rows.push_back({what, figure, "", "", "", "", target});
}

void Table::Print() const
{
    std::printf("| measure | n | min | median | p95 | max | target |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---|\n");
    for (const auto &r : rows) {
        if (r[2].empty() && r[3].empty())
            std::printf("| %s | %s | | | | | %s |\n", r[0].c_str(), r[1].c_str(), r[6].c_str());
        else
            std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", r[0].c_str(), r[1].c_str(),
                        r[2].c_str(), r[3].c_str(), r[4].c_str(), r[5].c_str(), r[6].c_str());
    }
    std::fflush(stdout);
}

} // namespace bench
