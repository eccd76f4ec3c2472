/*
 * Converts UTF-8 to UTF-16 in two passes, one to measure and one to fill.
 */
#include "utf16.h"

#include "win32.h"

namespace zappomat {

std::wstring Wide(const std::string &utf8)
{
    // MultiByteToWideChar fails on a zero length.
    if (utf8.empty())
        return {};
    const int length = static_cast<int>(utf8.size());
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), count);
    return text;
}

} // namespace zappomat
