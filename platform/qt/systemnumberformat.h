#pragma once

#include "numberformat.h"

namespace zappomat {

// The decimal separator of the locale that LC_ALL, LC_NUMERIC or LANG name.
class SystemNumberFormat : public NumberFormat {
public:
    std::string DecimalSeparator() const override;
};

} // namespace zappomat
