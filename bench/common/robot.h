#pragma once

#include "resultreader.h"
#include "screen.h"
#include "summary.h"

#include "randomsequence.h"

#include <QString>

#include <string>
#include <vector>

namespace bench {

// Everything one or more tests measured, in milliseconds.
struct Samples {
    std::vector<double> recordingError;       // recorded result minus true reaction time
    int uncertainTrials = 0;                  // left out: the bench's own look or press was slow
    std::vector<double> foreperiodAfterPress; // next disc on screen minus press minus period
    std::vector<double> foreperiodAfterMiss;  // the same from the missed disc's disappearance
    int uncertainForeperiods = 0;             // left out like uncertain trials
    std::vector<double> responseWindow;       // unanswered disc, appearance to disappearance
    // Sent after the window's end, by the bench's count or the program's,
    // the disc still on the screen.
    int latePresses = 0;
    int lateFalseReactions = 0;          // of those, the ones the program called premature
    std::vector<double> clearAfterPress; // press to the disc's disappearance
    Histogram probeGap;                  // between two looks at the disc's centre
    std::vector<double> pressSpread;     // how well each press's moment is known
    std::vector<std::string> checks;     // the 480 and 520 ms presses, as text
};

// A robot subject: it watches the disc's centre on the screen, presses the
// left button after a planned delay for each disc that calls for a press,
// lets red discs pass, and reads the results as a screen reader does.
class Robot {
public:
    Robot(Screen &screen, ResultReader &reader, const Rect &window, bool trace);

    // One whole test. planned[i]: the delay in ms for the i-th disc that
    // calls for a press; a delay over 500 ms means none comes in time.
    void RunTest(bool discrimination, const std::vector<double> &planned, Samples &out);

private:
    struct Trial {
        double trueMs; // bench's own measurement; 500 for a miss
        bool missed;
        double planned;
        double uncertainty; // ms either way, from the bench's look and press
        // Sent in time, after the visible onset, but it reached the program
        // after its window closed: the program took it for a premature one.
        bool late = false;
        double sentMs = 0;
        // Sent after the 500 ms window, with the disc still on the screen:
        // the program is to keep its miss and say nothing.
        bool afterWindow = false;
        // The disc went black after the press, rather than under a message.
        bool cleared = true;
        // The frame without the disc was shown before the press was made.
        bool goneBefore = false;
    };

    static bool TellEdge(const Trial &t, int recorded, std::vector<std::string> &checks);

    // How a trial ended: when, how well the bench knows it (ms), and whether a press did it.
    struct Closing {
        double time;
        double spread;
        bool byPress;
    };

    // Waits for the next disc, or a message, and counts the disc's
    // foreperiod; `spread` is how well the bench saw it come.
    Look AwaitDisc(const Closing &closed, int period, Samples &out, double &spread);
    // Presses `delay` ms after the disc came, unless it goes first.
    Closing Answer(const Look &on, double appearance, double delay, std::vector<Trial> &trials,
                   Samples &out);
    Closing LetPass(const Look &on, Samples &out);
    // The program shows a message: the last press came too late for it.
    // Closes the message as a screen reader would.
    Closing AnswerMessage(std::vector<Trial> &trials, Samples &out);
    // Looks at the disc's centre until `wanted` holds or the deadline has
    // passed. The change happened when the display presented it, if it
    // says so, else halfway between the last two looks; `spread` is then
    // the time between the two looks.
    bool WaitFor(bool (*wanted)(std::uint32_t), double deadline, Look &seen, Samples &out,
                 double *spread = nullptr);
    void Compare(const std::vector<Trial> &trials, Samples &out);

    Screen &screen;
    ResultReader &reader;
    // Mirrors the program's draws, to know each period it schedules.
    zappomat::RandomSequence random;
    QString previousText;
    // When the last test's last press was made, and how long the next
    // start press waits after it (ms).
    double lastPress = 0;
    static constexpr double DoubleClickPause = 600;
    bool trace;
};

// 25 planned delays spread evenly over 150 to 450 ms, shuffled per test;
// with edges, five of them are 495, 500, 505, 510 and 515 ms instead. Each gets a random
// fraction of a millisecond, so that presses fall at all phases of the
// program's millisecond ticks.
std::vector<double> PlanDelays(int test, bool edges);
// Every press of a simple test 485 to 515 ms after its disc came, where a
// disc still on the screen and one gone lie a frame or less apart.
std::vector<double> PlanLateDelays(int test);

} // namespace bench
