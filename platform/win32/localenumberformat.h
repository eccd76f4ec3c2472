#pragma once

#include "numberformat.h"

namespace zappomat {

// The decimal separator of the user's regional settings.
class LocaleNumberFormat : public NumberFormat {
public:
    std::string DecimalSeparator() const override;
};

} // namespace zappomat
