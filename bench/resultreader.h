#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>
#include <vector>

namespace bench {

// Reads the program's result label as a screen reader does: through the
// accessibility bus (AT-SPI over D-Bus).
class ResultReader {
public:
    // Needs a D-Bus session bus with the accessibility bus service.
    ResultReader();

    // The text of the program's label that shows the result line, once it
    // differs from `previous`; nothing if it does not within `timeoutMs`.
    std::optional<QString> WaitForResultText(const QString &previous, double timeoutMs);

private:
    std::optional<QString> FindResultText();
    std::optional<QString> Search(const QString &service, const QString &path, int depth);

    QDBusConnection bus;
};

// The 25 numbers of the result text's first line, in their order.
std::vector<int> ParseResults(const QString &text);

} // namespace bench
