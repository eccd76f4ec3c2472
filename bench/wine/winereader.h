#pragma once

#include "resultreader.h"
#include "timedstart.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace bench {

// Reads the Windows build's labels and presses its messages' buttons as a
// screen reader on Windows does: a small Windows program of the bench's
// own, run in the same Wine prefix, reads the window texts of the
// program's child windows.
class WineReader : public ResultReader {
public:
    WineReader(std::string reader, Environment environment);

    std::optional<QString> WaitForResultText(const QString &previous, double timeoutMs) override;
    bool PressButton(const QString &name, double timeoutMs) override;
    bool ShowsButton(const QString &name) override;

private:
    // The texts of the child windows of the window titled `title`; nothing
    // if there is no such window.
    std::optional<std::vector<QString>> Texts(const QString &title);

    std::string reader;
    Environment environment;
};

} // namespace bench
