#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace sd {

// The companion's journal of accepted commands, one file per command in a folder,
// named by a rising number: a command is written (through a temporary name, synced)
// before it is carried out and removed once it is done, so a command interrupted by a
// crash or a kill is found again at the next start and finished, in order, without
// the station sending it again. One thread uses it.
class TransferJournal
{
public:
    struct Entry
    {
        QString file;
        QByteArray command;
    };

    explicit TransferJournal(QString folder);

    // Records command; returns its entry.
    Result<Entry> add(const QByteArray &command);
    // The entries not done yet, oldest first.
    QList<Entry> pending() const;
    void done(const Entry &entry);

private:
    QString m_folder;
    qulonglong m_next = 1;
};

} // namespace sd
