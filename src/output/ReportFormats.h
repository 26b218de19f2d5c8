#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

class TSystemParams;

// The report formats of a station: the template files of its folder "reportformat",
// each file's name being the format's name. The one place where a format name (from the
// status bar, the settings or the database's `rep_format`) becomes a path: only a plain
// file name that exists in the folder is ever joined. Widget-free.
class ReportFormats
{
public:
    explicit ReportFormats(const QString &stationFolder);

    QString folder() const { return m_folder; }
    // The files of the folder (no folders), sorted by name.
    QStringList names() const;
    // The full path of format name: ReportFormatUnsafe for anything but a plain file
    // name (separators, "..", absolute paths, drive letters), ReportFormatMissing when
    // no such file is in the folder.
    Result<QString> path(const QString &name) const;
    bool exists(const QString &name) const { return path(name).ok(); }

    // The format a shown record uses: its stored name when that passes path(), else
    // fallback. An empty stored name (new and older records) takes fallback quietly;
    // a refused one sets refusal (for the one log line) and takes fallback.
    QString accept(const QString &stored, const QString &fallback, QString *refusal = nullptr) const;

    // "/config/Print" "DefaultRptFmt" (default "a4.fr3").
    static QString defaultFormat(TSystemParams &settings);
    // Stores name as the default and saves config.xml. ReportFormatUnsafe / Missing
    // when name is not a format of folder (nothing written then).
    Status setDefaultFormat(TSystemParams &settings, const QString &name) const;

    // The templates shipped with the program (the ones a new station folder gets).
    static QStringList shippedNames();
    // Puts the shipped templates back: each shipped file whose copy in the folder is
    // missing or differs is written again; a differing copy is first kept under
    // backupFolder. Files the user added are never touched. restored lists the names
    // written. FileWriteFailed names the first file that could not be written.
    Status restoreShipped(const QString &backupFolder, QStringList *restored = nullptr) const;

private:
    QString m_folder;
};

} // namespace sd
