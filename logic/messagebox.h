#pragma once

#include <string>

namespace zappomat {

// A modal message with one OK button. Returns when the user dismisses it;
// timer ticks may be delivered meanwhile, window presses are not.
class MessageBox {
public:
    virtual ~MessageBox() = default;

    virtual void ShowModalMessage(const std::string &utf8) = 0;
};

} // namespace zappomat
