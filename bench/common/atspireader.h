#pragma once

#include "resultreader.h"

#include <QDBusConnection>
#include <QString>

#include <optional>
#include <utility>

namespace bench {

// Reads the program as a screen reader on Linux does: through the
// accessibility bus (AT-SPI over D-Bus).
class AtSpiReader : public ResultReader {
public:
    // Needs a D-Bus session bus with the accessibility bus service.
    AtSpiReader();

    std::optional<QString> WaitForResultText(const QString &previous, double timeoutMs) override;
    // Through the button's action.
    bool PressButton(const QString &name, double timeoutMs) override;
    bool ShowsButton(const QString &name) override;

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

} // namespace bench
