#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>
#include <utility>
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

    // Presses the program's button named `name` as a screen reader does,
    // through its action; false if there is none within `timeoutMs`.
    bool PressButton(const QString &name, double timeoutMs);

    // Whether the program shows a button named `name` now.
    bool ShowsButton(const QString &name);

private:
    std::optional<QString> FindResultText();
    std::optional<std::pair<QString, QString>> FindButton(const QString &name);
    // The first object under the program's root whose name satisfies `match`, as
    // its service and path.
    template <typename Match> std::optional<std::pair<QString, QString>> FindInProgram(Match match);
    template <typename Match>
    std::optional<std::pair<QString, QString>> Search(const QString &service, const QString &path,
                                                      int depth, Match &match);

    QDBusConnection bus;
};

// The 25 numbers of the result text's first line, in their order.
std::vector<int> ParseResults(const QString &text);

} // namespace bench
