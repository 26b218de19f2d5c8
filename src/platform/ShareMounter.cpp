#include "platform/ShareMounter.h"

#include <QRegularExpression>

namespace sd {

QString ShareMounter::toSmbUrl(const QString &sharePath)
{
    const QString trimmed = sharePath.trimmed();
    if (trimmed.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive))
        return trimmed;
    if (!trimmed.startsWith(QLatin1String("\\\\")) && !trimmed.startsWith(QLatin1String("//")))
        return {};
    QStringList parts = trimmed.mid(2).split(QRegularExpression(QStringLiteral("[\\\\/]+")), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return {};
    return QStringLiteral("smb://") + parts.join(QLatin1Char('/'));
}

} // namespace sd
