/*
 * Writes and reads the small key=value file that tells other programs the socket name and the two
 * message numbers.
 */
#include "platform/IpcDiscovery.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace sd {

QString IpcDiscovery::defaultFileName(const QString &runtimeFolder)
{
    // The fixed file name sits in the given runtime folder.
    return QDir(runtimeFolder).filePath(QStringLiteral("sonodesk-ThirdJiaoHao.ini"));
}

Status IpcDiscovery::write(const QString &fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a reader
    // never sees a half-written file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return makeError(ErrorCode::FileWriteFailed, fileName);
    // Only the owner may read or write the file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString text = QStringLiteral("[ThirdJiaoHao]\nRevFromHandle=%1\nRevHisPortMsg=%2\nRevJiaoHaoMsg=%3\n")
                             .arg(socketName)
                             .arg(hisPortMessage)
                             .arg(jiaoHaoMessage);
    file.write(text.toUtf8());
    if (!file.commit())
        return makeError(ErrorCode::FileWriteFailed, fileName);
    return {};
}

Result<IpcDiscovery> IpcDiscovery::read(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return makeError(ErrorCode::FileNotFound, fileName);
    IpcDiscovery discovery;
    // A missing message key leaves its number at 0.
    discovery.hisPortMessage = 0;
    discovery.jiaoHaoMessage = 0;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Section headers and lines without a key before '=' are skipped, for example "=5" or
        // "[ThirdJiaoHao]".
        if (line.startsWith(QLatin1Char('[')) || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Keys match without regard to case and the values are trimmed. A later duplicate
        // overrides an earlier one, and non-numeric message text reads as 0.
        if (key.compare(QLatin1String("RevFromHandle"), Qt::CaseInsensitive) == 0)
            discovery.socketName = value;
        else if (key.compare(QLatin1String("RevHisPortMsg"), Qt::CaseInsensitive) == 0)
            discovery.hisPortMessage = value.toInt();
        else if (key.compare(QLatin1String("RevJiaoHaoMsg"), Qt::CaseInsensitive) == 0)
            discovery.jiaoHaoMessage = value.toInt();
    }
    // A file without a socket name is rejected, since the other values are useless without it.
    if (discovery.socketName.isEmpty())
        return makeError(ErrorCode::IpcFailed, fileName + QStringLiteral(": no RevFromHandle"));
    return discovery;
}

} // namespace sd
