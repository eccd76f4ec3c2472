#include "localenumberformat.h"

#include "win32.h"

namespace zappomat {

std::string LocaleNumberFormat::DecimalSeparator() const
{
    // Up to four characters, as the regional settings allow.
    wchar_t wide[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, wide, 8) <= 1)
        return ".";
    char utf8[32] = {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr,
                                           nullptr);
    return length > 1 ? std::string(utf8, static_cast<std::size_t>(length - 1)) : ".";
}

} // namespace zappomat
