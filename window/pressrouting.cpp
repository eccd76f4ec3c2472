/*
 * Forwards presses to the test procedure, asking messageOpen as each press arrives, so that one
 * arriving while a message is open is dropped, not queued.
 */
#include "pressrouting.h"

namespace zappomat {

void PressRouting::Label1Press(std::int16_t button)
{
    if (!messageOpen())
        test.StartTest(button);
}

void PressRouting::WindowPress(std::int16_t button, std::optional<std::uint32_t> made)
{
    if (!messageOpen())
        test.OnWindowPress(button, made);
}

void PressRouting::SecondPress(std::int16_t button, std::optional<std::uint32_t> made)
{
    if (!messageOpen() && test.State.AwaitingResponse)
        test.OnWindowPress(button, made);
}

} // namespace zappomat
