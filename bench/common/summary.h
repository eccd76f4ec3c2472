#pragma once

#include <string>
#include <vector>

namespace bench {

struct Summary {
    std::size_t n = 0;
    double min = 0, median = 0, p95 = 0, max = 0;
};

// Median is the middle value (mean of the two middle ones); p95 the
// nearest-rank 95th percentile.
Summary Summarise(std::vector<double> values);

// Millions of small values in a fixed memory: 1 µs bins up to 20 ms, and
// every larger value kept as it is.
class Histogram {
public:
    void Add(double ms);
    Summary Summarise() const;

private:
    static constexpr double Bin = 0.001;
    std::vector<std::size_t> bins = std::vector<std::size_t>(20000);
    std::vector<double> over;
    std::size_t count = 0;
};

std::vector<double> Absolute(const std::vector<double> &values);

// A table in Markdown, so the output can go straight into a document:
// one group of columns (n, median, p95, max) per display system.
class Table {
public:
    explicit Table(std::vector<std::string> columns);
    void Row(const std::string &what, const std::vector<Summary> &s, const std::string &target,
             int decimals = 2);
    // A figure per column, in its group's first cell.
    void Text(const std::string &what, const std::vector<std::string> &figures,
              const std::string &target);
    void Print() const;

private:
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

std::string Fixed(double value, int decimals);

} // namespace bench
