/*
 * Each query runs the reader program under Wine afresh and goes by its exit status and output. The
 * methods with a timeout repeat their query until it succeeds or time runs out, trying at least
 * once. Nothing is kept between calls.
 */
#include "winereader.h"

#include "clock.h"
#include "lineescape.h"
#include "processes.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace bench {

namespace {

// The program's window, and its messages.
const QString Window = QStringLiteral("Zappomat");
const QString Message = QStringLiteral("zappomat");

const std::string Wine = "/usr/bin/wine";

QString WithoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

WineReader::WineReader(std::string reader, Environment environment)
    : reader(std::move(reader)), environment(std::move(environment))
{}

std::optional<std::vector<QString>> WineReader::Texts(const QString &title)
{
    int status = 0;
    const std::string out = Output(Wine, {reader, "texts", title.toStdString()}, environment,
                                   status);
    if (status != 0)
        return std::nullopt;
    std::vector<QString> texts;
    std::istringstream lines(out);
    // A text's own line breaks arrive escaped, so the split comes first and Unescaped restores
    // them after.
    for (std::string line; std::getline(lines, line);)
        texts.push_back(QString::fromStdString(Unescaped(line)));
    return texts;
}

std::optional<QString> WineReader::WaitForResultText(const QString &previous, double timeoutMs)
{
    const double deadline = Now() + timeoutMs;
    do {
        // The previous result may still be on show, so a new one that reads exactly the same is
        // passed over until the timeout.
        for (const QString &text : Texts(Window).value_or(std::vector<QString>{}))
            if (text.contains(ResultMark) && text != previous)
                return text;
        Nap(100000);
    } while (Now() < deadline);
    return std::nullopt;
}

bool WineReader::PressButton(const QString &name, double timeoutMs)
{
    const double deadline = Now() + timeoutMs;
    do {
        int status = 0;
        Output(Wine, {reader, "press", Message.toStdString(), name.toStdString()}, environment,
               status);
        if (status == 0)
            return true;
        Nap(50000);
    } while (Now() < deadline);
    return false;
}

bool WineReader::ShowsButton(const QString &name)
{
    // The reader drops '&' itself when pressing, but the texts it lists keep it: "&Yes" equals
    // "Yes" only once stripped.
    return std::ranges::any_of(Texts(Message).value_or(std::vector<QString>{}),
                               [&](const QString &text) { return WithoutMnemonic(text) == name; });
}

} // namespace bench
