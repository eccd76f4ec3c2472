#pragma once

#include <string>

namespace zappomat {

// The text in the UTF-16 that Windows' wide calls take.
std::wstring Wide(const std::string &utf8);

} // namespace zappomat
