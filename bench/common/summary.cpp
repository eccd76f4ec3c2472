/*
 * Boils measured milliseconds down to count, min, median, p95 and max, and prints them as table
 * rows. Two routes lead to a Summary: one sorts a vector of exact values, the other counts values
 * into bins as they come and finds ranks by running through the counts. Table gathers finished
 * text cells and prints nothing until Print.
 */
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace bench {

Summary Summarise(std::vector<double> v)
{
    Summary s;
    s.n = v.size();
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    s.min = v.front();
    s.max = v.back();
    // The values 1, 2, 4, 9 give (2 + 4) / 2 = 3.
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    // For 25 values 0.95 * 25 = 23.75, so rank 24, which is v[23]: a measured value, not an
    // interpolated one.
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
    s.p95 = v[std::max<std::size_t>(rank, 1) - 1];
    return s;
}

void Histogram::Add(double ms)
{
    // Floor rather than a bare cast: -0.0004 ms lands in bin -1 and so goes to `over`, where a
    // cast would put it in bin 0.
    const double bin = std::floor(ms / Bin);
    if (bin >= 0 && bin < static_cast<double>(bins.size()))
        bins[static_cast<std::size_t>(bin)] += 1;
    else
        over.push_back(ms);
    count += 1;
}

// Values in bins count as their bin's middle: exact to half a microsecond.
Summary Histogram::Summarise() const
{
    Summary s;
    s.n = count;
    if (!count)
        return s;
    std::vector<double> high = over;
    std::sort(high.begin(), high.end());
    // `high` is sorted already, so both parts come out in ascending order.
    std::vector<double> low, rest;
    for (double v : high)
        (v < 0 ? low : rest).push_back(v);
    // Treats negatives, bins and large values as one ascending sequence. With 2 negatives, rank 5
    // becomes rank 3 among the bins, and each bin passed takes its count off.
    auto at = [&](std::size_t rank) { // 0-based
        if (rank < low.size())
            return low[rank];
        rank -= low.size();
        for (std::size_t b = 0; b < bins.size(); ++b) {
            if (rank < bins[b])
                return (static_cast<double>(b) + 0.5) * Bin;
            rank -= bins[b];
        }
        return rest[rank];
    };
    s.min = at(0);
    s.max = at(count - 1);
    s.median = count % 2 ? at(count / 2) : (at(count / 2 - 1) + at(count / 2)) / 2;
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(count)));
    s.p95 = at(std::max<std::size_t>(rank, 1) - 1);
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

Table::Table(std::vector<std::string> columns) : columns(std::move(columns)) {}

void Table::Row(const std::string &what, const std::vector<Summary> &s, const std::string &target,
                int d)
{
    std::vector<std::string> row{what};
    for (const Summary &one : s) {
        // Still fills the group's four cells, so that later groups stay under their own headings.
        if (one.n == 0) {
            row.insert(row.end(), {"0", "-", "-", "-"});
            continue;
        }
        row.insert(row.end(), {std::to_string(one.n), Fixed(one.median, d), Fixed(one.p95, d),
                               Fixed(one.max, d)});
    }
    row.push_back(target);
    rows.push_back(std::move(row));
}

void Table::Text(const std::string &what, const std::vector<std::string> &figures,
                 const std::string &target)
{
    std::vector<std::string> row{what};
    for (const std::string &f : figures)
        row.insert(row.end(), {f, "", "", ""});
    row.push_back(target);
    rows.push_back(std::move(row));
}

void Table::Print() const
{
    std::string head = "| measure |", rule = "|---|";
    for (const std::string &c : columns) {
        head += " " + c + ": n | median | p95 | max |";
        rule += "---:|---:|---:|---:|";
    }
    std::printf("%s target |\n%s---|\n", head.c_str(), rule.c_str());
    for (const auto &r : rows) {
        std::string line = "|";
        for (const std::string &cell : r)
            line += cell.empty() ? " |" : " " + cell + " |";
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
}

} // namespace bench
