/*
 * Keeps one numbered file per command in a folder. The constructor continues numbering after the
 * pending files, add writes the next file, pending reads the files back, and done deletes one.
 */
#include "integration/TransferJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace sd {

namespace {

const QString suffix = QStringLiteral(".cmd");

} // namespace

TransferJournal::TransferJournal(QString folder)
    : m_folder(std::move(folder))
{
    // The folder may be new. New files are numbered after the highest file still present.
    QDir().mkpath(m_folder);
    for (const Entry &entry : pending()) {
        const qulonglong number = QFileInfo(entry.file).completeBaseName().toULongLong();
        m_next = std::max(m_next, number + 1);
    }
}

Result<TransferJournal::Entry> TransferJournal::add(const QByteArray &command)
{
    // Twelve zero-padded digits make name order equal to numeric order: "000000000009.cmd" sorts
    // before "000000000010.cmd".
    const QString file = QDir(m_folder).filePath(QStringLiteral("%1").arg(m_next, 12, 10, QLatin1Char('0')) + suffix);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(command) != command.size() || !out.commit())
        return makeError(ErrorCode::FileWriteFailed, file);
    // The number advances only after a committed write, so a failed add leaves no file behind.
    ++m_next;
    return Entry{file, command};
}

QList<TransferJournal::Entry> TransferJournal::pending() const
{
    QList<Entry> entries;
    const QStringList names = QDir(m_folder).entryList({QStringLiteral("*") + suffix}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile in(QDir(m_folder).filePath(name));
        // Name sorting gives the oldest first. A file that cannot be opened is left out.
        if (in.open(QIODevice::ReadOnly))
            entries.append({in.fileName(), in.readAll()});
    }
    return entries;
}

void TransferJournal::done(const Entry &entry)
{
    QFile::remove(entry.file);
}

} // namespace sd
