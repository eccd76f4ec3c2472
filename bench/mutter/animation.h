#pragma once

#include <memory>

namespace bench {

// A small black window of the bench's own that draws anew at every frame
// callback, as an animation in another window does, so that the output
// repaints at every refresh. It lives on the caller's thread: poll Fd()
// and call Dispatch().
class Animation {
public:
    Animation();
    ~Animation();
    Animation(const Animation &) = delete;
    Animation &operator=(const Animation &) = delete;

    int Fd() const;
    // Handles what has arrived and sends what is due, without waiting.
    void Dispatch();

private:
    struct Wayland;
    std::unique_ptr<Wayland> w;
};

} // namespace bench
