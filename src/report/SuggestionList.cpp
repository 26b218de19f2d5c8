/*
 * Keeps the advice suggestions in a LineListFile and saves the file after each change.
 * LibraryAppend adds one selection to an existing station word list without keeping any state of
 * its own.
 */
#include "report/SuggestionList.h"

namespace sd {

SuggestionList::SuggestionList(const QString &path) : m_file(path)
{
}

Status SuggestionList::reload()
{
    Result<LineListFile> loaded = LineListFile::load(m_file.path());
    if (!loaded) {
        // On failure the list is reset to empty at the same path, so entries from an earlier load
        // do not stay behind.
        m_file = LineListFile(m_file.path());
        if (loaded.error().code == ErrorCode::FileNotFound)
            return {};
        return loaded.error();
    }
    m_file = std::move(loaded).value();
    return {};
}

Status SuggestionList::add(const QString &text)
{
    QStringList lines = m_file.lines();
    // The comparison is exact and case-sensitive, and no save happens when nothing is added.
    if (text.isEmpty() || lines.contains(text))
        return {};
    lines.append(text);
    m_file.setLines(lines);
    return save();
}

Status SuggestionList::remove(const QString &text)
{
    QStringList lines = m_file.lines();
    // Only the first equal entry is removed.
    const qsizetype index = lines.indexOf(text);
    if (index < 0)
        return {};
    lines.removeAt(index);
    m_file.setLines(lines);
    return save();
}

LibraryAppend::Outcome LibraryAppend::append(const QString &path, const QString &selection, Error *error)
{
    // Unlike SuggestionList::add, this does not check for duplicates.
    if (selection.isEmpty())
        return Outcome::EmptySelection;
    Result<LineListFile> loaded = LineListFile::load(path);
    if (!loaded) {
        // A missing library is reported as NoLibrary and no file is created.
        if (loaded.error().code == ErrorCode::FileNotFound)
            return Outcome::NoLibrary;
        if (error)
            *error = loaded.error();
        return Outcome::Failed;
    }
    LineListFile library = std::move(loaded).value();
    // A selection over several paragraphs is one entry per line of the list.
    QString text = selection;
    // QTextCursor selections mark paragraph breaks with U+2029, which is replaced here by LF.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
    library.setLines(library.lines() << text);
    if (Status saved = library.save(); !saved) {
        if (error)
            *error = saved.error();
        return Outcome::Failed;
    }
    return Outcome::Added;
}

} // namespace sd
