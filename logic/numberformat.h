#pragma once

#include <string>

namespace zappomat {

// The user's locale as far as the result text needs it.
class NumberFormat {
public:
    virtual ~NumberFormat() = default;

    virtual std::string DecimalSeparator() const = 0;
};

} // namespace zappomat
