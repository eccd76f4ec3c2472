/*
 * Splits the result text's first line at its spaces; a word that is no number becomes 0, so the
 * count still holds.
 */
#include "resultreader.h"

#include <QRegularExpression>
#include <QStringList>

namespace bench {

std::vector<int> ParseResults(const QString &text)
{
    std::vector<int> values;
    const QString line = text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
    for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        values.push_back(word.toInt());
    return values;
}

} // namespace bench
