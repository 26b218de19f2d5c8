/*
 * Small text and folder helpers: splitting with rules for empty input, counting matching folder
 * entries, making a braced upper-case GUID, and cleaning text into one part of a file name.
 */
#include "core/Utilities.h"

#include <QDir>
#include <QUuid>

namespace sd {

QStringList SplitString(const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return {};
    if (separator.isEmpty())
        return {text};
    return text.split(separator);
}

int CountFiles(const QString &folder, const QString &prefix, const QString &extension)
{
    QDir dir(folder);
    if (!dir.exists())
        return 0;
    // With prefix "c" and extension "jpg" the pattern is "c*.jpg". QDir matches it without case by
    // default, and the Hidden and System flags keep such entries in the count.
    const QStringList matches = dir.entryList({prefix + QStringLiteral("*.") + extension},
                                              QDir::AllEntries | QDir::Hidden | QDir::System
                                                  | QDir::NoDotAndDotDot);
    return static_cast<int>(matches.size());
}

QString NewGuidString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString CleanFileNamePart(const QString &text)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        // Format characters such as zero-width marks count as refused too. Each refused character
        // becomes exactly one "_".
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || refused.contains(c))
            clean.append(QLatin1Char('_'));
        else
            clean.append(c);
    }
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1);
    return clean.trimmed();
}

} // namespace sd
