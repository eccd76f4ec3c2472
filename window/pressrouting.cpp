#include "pressrouting.h"

namespace zappomat {

void PressRouting::Label1Press(std::int16_t button)
{
    if (!messageOpen())
        test.StartTest(button);
}

void PressRouting::WindowPress(std::int16_t button)
{
    if (!messageOpen())
        test.OnWindowPress(button);
}

void PressRouting::SecondPress(std::int16_t button)
{
    if (!messageOpen() && test.State.AwaitingResponse)
        test.OnWindowPress(button);
}

} // namespace zappomat
