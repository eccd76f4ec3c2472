#include "systemnumberformat.h"

#include <QLocale>

namespace zappomat {

std::string SystemNumberFormat::DecimalSeparator() const
{
    // Qt's own locale data: works whether or not the C library has the
    // locale installed.
    return QLocale::system().decimalPoint().toStdString();
}

} // namespace zappomat
