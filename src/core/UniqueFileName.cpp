/*
 * Claims new file names in a folder. createUnique draws names from the caller, refuses an unusable
 * one at once, and keeps the first name that an exclusive create succeeds on, closing the empty
 * file straight away. randomDigits is one way to draw such names.
 */
#include "core/UniqueFileName.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sd::UniqueFileName {

namespace {

// These are the same rules as StoredPath::isPlainFileName, except that ":" is allowed here.
bool isSafeName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

} // namespace

Result<QString> createUnique(const QString &folder, const std::function<QString()> &drawName,
                             int attempts)
{
    if (folder.isEmpty() || !drawName || attempts <= 0)
        return makeError(ErrorCode::InvalidArgument,
                         QStringLiteral("unique name in \"%1\": no folder, drawer or attempts").arg(folder));
    // Only a missing trailing "/" is added, so "/data/exam" and "/data/exam/" both give
    // "/data/exam/<name>".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QString name = drawName();
        if (!isSafeName(name))
            return makeError(ErrorCode::UnsafePath,
                             QStringLiteral("\"%1\" as a file name in \"%2\"").arg(name, folder));
        const QString path = prefix + name;
        const QByteArray encoded = QFile::encodeName(path);
        int fd = -1;
        // The open is repeated only when a signal interrupts it. O_EXCL makes it fail with EEXIST
        // when the name already exists, so an existing file is never opened.
        do {
            fd = ::open(encoded.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // errno is saved before anything can change it. Only EEXIST leads to another draw; any
        // other error ends the call.
        const int openError = errno;
        if (openError != EEXIST)
            return makeError(ErrorCode::FileWriteFailed,
                             QStringLiteral("%1: %2").arg(path, qt_error_string(openError)));
    }
    return makeError(ErrorCode::NameClash,
                     QStringLiteral("%1 names drawn in \"%2\" all existed").arg(attempts).arg(folder));
}

QString randomDigits(int count)
{
    QString digits;
    digits.reserve(qMax(count, 0));
    for (int i = 0; i < count; ++i)
        digits += QLatin1Char(char('0' + QRandomGenerator::global()->bounded(10)));
    return digits;
}

} // namespace sd::UniqueFileName
