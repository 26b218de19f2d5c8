/*
 * Builds the image folder and image list that go into a returned exam result, and checks which of
 * the six report image slots a record's folder holds. The three functions are static and share no
 * state.
 */
#include "integration/ExamResult.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace sd {

QString ExamResult::serverImageDirectory(const QString &serverRoot, const QString &storedSubPath)
{
    QString root = serverRoot;
    root.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QString sub = storedSubPath;
    sub.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // A UNC root keeps its leading pair; every other doubled separator is one.
    const bool unc = root.startsWith(QStringLiteral("\\\\"));
    QString joined = root + QLatin1Char('\\') + sub;
    QString collapsed;
    collapsed.reserve(joined.size());
    for (qsizetype i = 0; i < joined.size(); ++i) {
        const QChar c = joined.at(i);
        if (c == QLatin1Char('\\') && !collapsed.isEmpty() && collapsed.endsWith(QLatin1Char('\\'))
            && !(unc && collapsed.size() == 1))
            continue;
        collapsed.append(c);
    }
    while (collapsed.endsWith(QLatin1Char('\\')) && collapsed.size() > 2)
        collapsed.chop(1);
    return collapsed;
}

QString ExamResult::reportImageList(const std::array<bool, 6> &filled)
{
    QStringList names;
    for (int slot = 0; slot < 6; ++slot) {
        if (filled[slot])
            names.append(QStringLiteral("rpt%1.jpg").arg(slot + 1));
    }
    return names.join(QLatin1Char(';'));
}

std::array<bool, 6> ExamResult::filledSlots(const QString &imageFolder)
{
    std::array<bool, 6> filled{};
    if (imageFolder.isEmpty())
        return filled;
    const QDir folder(imageFolder);
    for (int slot = 0; slot < 6; ++slot)
        filled[slot] = QFileInfo(folder.filePath(QStringLiteral("rpt%1.jpg").arg(slot + 1))).isFile();
    return filled;
}

} // namespace sd
