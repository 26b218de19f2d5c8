#pragma once

#include "core/LineListFile.h"
#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

// The saved suggestion texts of the advice memo ("建议.lst" in the station folder), one
// per line. Reloaded each time the page "其它" is shown; "增加" and "删除" save at once.
class SuggestionList
{
public:
    explicit SuggestionList(const QString &path);

    // Clears the list, then reads the file; a missing file leaves it empty (no error).
    Status reload();
    QStringList entries() const { return m_file.lines(); }

    // Adds text when no identical entry exists, then saves. An empty text is not added.
    Status add(const QString &text);
    // Removes the entry equal to text when there is one, then saves.
    Status remove(const QString &text);
    Status save() const { return m_file.save(); }

private:
    LineListFile m_file;
};

// Appends selection as the last line of a station word list (the smart phrase library,
// the user symbol file) when the file exists. The outcome says what the caller reports.
struct LibraryAppend
{
    enum class Outcome { Added, EmptySelection, NoLibrary, Failed };

    static Outcome append(const QString &path, const QString &selection, Error *error = nullptr);
};

} // namespace sd
