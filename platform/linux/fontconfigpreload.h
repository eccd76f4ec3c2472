#pragma once

#include <thread>

namespace zappomat {

// Reads the system's font configuration on a thread of its own while the
// application object opens the display. Qt reads it at its first text, in
// the first paint, and fontconfig's parse of its XML files is the longest
// step before the first frame: 24 M instructions, against 9 M for making
// the QApplication. Wait() before the event loop starts; Qt then finds the
// configuration loaded. fontconfig loads it once however many threads ask.
class FontConfigPreload {
public:
    FontConfigPreload();
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload &) = delete;
    FontConfigPreload &operator=(const FontConfigPreload &) = delete;

    void Wait();

private:
    std::thread reader;
};

} // namespace zappomat
