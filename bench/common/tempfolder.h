#pragma once

#include <string>

namespace bench {

// A folder of its own under the temporary directory, removed with all it
// holds when this ends: also when the constructor of what holds it throws.
class TempFolder {
public:
    // `name` begins the folder's name; a random ending makes it unique.
    explicit TempFolder(const std::string &name);
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &Path() const { return path; }

private:
    std::string path;
};

} // namespace bench
