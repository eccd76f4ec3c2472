#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace bench {

// Reads the program's result label and presses its message's buttons as a
// screen reader does, through whatever the display system offers one.
class ResultReader {
public:
    virtual ~ResultReader() = default;

    // The text of the program's label that shows the result line, once it
    // differs from `previous`; nothing if it does not within `timeoutMs`.
    virtual std::optional<QString> WaitForResultText(const QString &previous, double timeoutMs) = 0;

    // Presses the program's button named `name` as a screen reader does;
    // false if there is none within `timeoutMs`.
    virtual bool PressButton(const QString &name, double timeoutMs) = 0;

    // Whether the program shows a button named `name` now.
    virtual bool ShowsButton(const QString &name) = 0;
};

// What marks the result label's text: the mean's name.
inline const QString ResultMark = QStringLiteral("Schnitt:");

// The 25 numbers of the result text's first line, in their order.
std::vector<int> ParseResults(const QString &text);

} // namespace bench
