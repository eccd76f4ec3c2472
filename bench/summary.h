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

std::vector<double> Absolute(const std::vector<double> &values);

// A table in Markdown, so the output can go straight into a document.
class Table {
public:
    void Row(const std::string &what, const Summary &s, const std::string &target,
             int decimals = 2);
    void Text(const std::string &what, const std::string &figure, const std::string &target);
    void Print() const;

private:
    std::vector<std::vector<std::string>> rows;
};

std::string Fixed(double value, int decimals);

} // namespace bench
