#include "capture/VideoRecording.h"

#include "core/UniqueFileName.h"

#include <QFileInfo>

namespace sd::RecordingFiles {

QString extensionFor(int cardType)
{
    switch (cardType) {
    case 0:
    case 4:
    case 5:
        return QStringLiteral(".wmv");
    default:
        return QStringLiteral(".avi");
    }
}

QString fileName(const QTime &started, const QString &extension, int attempt)
{
    QString name = started.toString(QStringLiteral("hhmmss"));
    if (attempt > 0)
        name += QLatin1Char('_') + QString::number(attempt);
    return name + extension;
}

Result<QString> claim(const QString &folder, const QTime &started, int cardType)
{
    // Without the examination's recording folder nothing is recorded: the image root
    // or the program folder would mix one patient's video with everything else.
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return makeError(ErrorCode::FileNotFound, folder);
    const QString extension = extensionFor(cardType);
    int attempt = 0;
    return UniqueFileName::createUnique(folder, [&] { return fileName(started, extension, attempt++); });
}

} // namespace sd::RecordingFiles
