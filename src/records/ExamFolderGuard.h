#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace sd {

class CurrentExamination;

// The one door for writes into the shown examination's folder (captures, report
// images, measurement files). Every write checks that a record is open, that another
// station does not hold its lock, that the folder is the record's own folder and the
// file name a plain name; new files get a name nobody else holds (O_EXCL). GUI thread.
class ExamFolderGuard
{
public:
    explicit ExamFolderGuard(const CurrentExamination &examination);

    // The record's image folder when writing into it is allowed now.
    Result<QString> writableFolder() const;

    // A new empty file under a drawn name (UniqueFileName::createUnique); the caller
    // writes into the returned path without replacing it.
    Result<QString> createUnique(const std::function<QString()> &drawName) const;

    // Writes a file of a fixed name ("rpt1.jpg", "CeLiang.txt") atomically, replacing
    // the record's previous one.
    Status writeFile(const QString &name, const QByteArray &contents) const;
    // Removes a file of the folder when present.
    Status removeFile(const QString &name) const;
    // Removes a file given by full path when it lies directly in the record's folder.
    Status removePath(const QString &path) const;

    static bool isPlainName(const QString &name);

private:
    const CurrentExamination &m_examination;
};

} // namespace sd
