#pragma once

#include "testprocedure.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace zappomat {

// Where the window's presses go, for every front end. While a message is
// open no press is delivered, whatever the window system lets through.
class PressRouting {
public:
    PressRouting(TestProcedure &test, std::function<bool()> messageOpen)
        : test(test), messageOpen(std::move(messageOpen))
    {}

    // Label1 starts a test; Label2 takes its presses and does nothing.
    void Label1Press(std::int16_t button);
    static void Label2Press(std::int16_t) {}
    // `made`: when the press was made, where the front end can tell it.
    void WindowPress(std::int16_t button, std::optional<std::uint32_t> made = std::nullopt);
    // The second press of a habitual double click is one press with the
    // first, but a disc that awaits a response takes whatever press comes.
    void SecondPress(std::int16_t button, std::optional<std::uint32_t> made = std::nullopt);

private:
    TestProcedure &test;
    std::function<bool()> messageOpen;
};

} // namespace zappomat
