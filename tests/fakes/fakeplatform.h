#pragma once

#include "fakeclock.h"
#include "fakesurface.h"
#include "messagebox.h"
#include "numberformat.h"
#include "randomsource.h"
#include "testprocedure.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zappomat::testing {

// Records every message; `WhileOpen` runs before the user dismisses it,
// e.g. to let time pass with the box open.
class FakeMessageBox : public MessageBox {
public:
    void ShowModalMessage(const std::string &utf8) override
    {
        texts.push_back(utf8);
        ++open;
        if (WhileOpen)
            WhileOpen();
        --open;
    }

    std::vector<std::string> texts;
    int open = 0;
    std::function<void()> WhileOpen;
};

// Scripted draws; once the script is used up, `fallback` each time.
class FakeRandom : public RandomSource {
public:
    float NextRandom() override
    {
        ++draws;
        if (script.empty())
            return fallback;
        const float r = script.front();
        script.pop_front();
        return r;
    }

    std::deque<float> script;
    float fallback = 0.25f; // a delay of 1950 ms; yellow as a colour draw
    int draws = 0;
};

class FakeNumberFormat : public NumberFormat {
public:
    std::string DecimalSeparator() const override { return separator; }
    const char *separator = ".";
};

// The test procedure wired to fakes, with the window's timers.
struct FakePlatform {
    explicit FakePlatform(std::uint32_t clockStart = 100000) : clock(clockStart)
    {
        timer1.OnTick = [this] { test.OnStimulusTimer(); };
        timer2.OnTick = [this] { test.OnResponseWindowTimer(); };
        label1.visible = true;
    }

    // Runs until the next disc shows; false if none came within 10 s.
    bool WaitForDisc()
    {
        return clock.AdvanceUntil([this] { return surface.DiscShowing(); });
    }

    FakeClock clock;
    FakeTimer timer2{clock};
    FakeTimer timer1{clock};
    FakeSurface surface;
    FakeLabel label1;
    FakeLabel label2;
    FakeMessageBox messages;
    FakeRandom random;
    FakeNumberFormat numbers;
    TestProcedure test{
        Controls{surface, label1, label2, timer1, timer2, messages, clock, random, numbers}};
};

} // namespace zappomat::testing
