/*
 * Ties a unique folder's life to an object's.
 */
#include "tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace bench {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string &name)
{
    std::string pattern = (fs::temp_directory_path() / (name + ".XXXXXX")).string();
    // mkdtemp writes the real name over the X's in pattern.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder " + pattern);
    path = pattern;
}

TempFolder::~TempFolder()
{
    // A removal error thrown from the destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

} // namespace bench
