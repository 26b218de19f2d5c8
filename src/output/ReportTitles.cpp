/*
 * Keeps the report titles read from a line-list file, the selected entry, and the title printed
 * now, and reads and writes the stored index and default title through TSystemParams. Until load()
 * runs, the list is empty and the current title is the fallback. chooseFromMenu and
 * setCurrentAsDefault write settings and save them, while chooseForRun changes only the in-memory
 * title. writeList saves the file and then calls load() again, so the entries and the selection
 * follow the new text.
 */
#include "output/ReportTitles.h"

#include "app/TSystemParams.h"
#include "output/PrintKeys.h"
#include "core/LineListFile.h"

namespace sd {

const QString &ReportTitles::fallbackTitle()
{
    // A function-local static is built on the first call and shared afterwards, so the returned
    // reference stays valid for the whole run.
    static const QString title = printKeys().title.fallback();
    return title;
}

ReportTitles::ReportTitles(TSystemParams &settings, const QString &listFile)
    : m_settings(settings)
    , m_listFile(listFile)
    , m_current(fallbackTitle())
{
}

QStringList ReportTitles::load()
{
    QStringList problems;
    const Result<int> stored = m_settings.read(printKeys().titleIndex);
    if (!stored)
        problems.append(stored.error().logText());
    // A stored index that cannot be read is logged as a problem and treated as 0.
    const int index = stored.valueOr(0);

    const Result<LineListFile> file = LineListFile::load(m_listFile);
    if (!file) {
        // A missing file is normal and not reported; other errors are. Either way the fallback
        // becomes the only entry.
        if (file.error().code != ErrorCode::FileNotFound)
            problems.append(file.error().logText());
        m_entries = {fallbackTitle()};
        m_selected = 0;
    } else {
        m_entries = file.value().lines();
        // Example: with 3 lines and a stored index of 5, the fallback is appended as entry 3 and
        // selected, even if a line already has the same text.
        if (index >= 0 && index < m_entries.size()) {
            m_selected = index;
        } else {
            m_entries.append(fallbackTitle());
            m_selected = int(m_entries.size()) - 1;
        }
    }
    // The current title comes from the stored default text, not from m_selected, so the two can
    // differ.
    m_current = m_settings.read(printKeys().title);
    return problems;
}

Status ReportTitles::chooseFromMenu(int index)
{
    if (index < 0 || index >= m_entries.size())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("title index %1").arg(index));
    m_selected = index;
    m_current = m_entries.at(index);
    // If Save() fails, the in-memory selection has already changed.
    m_settings.write(printKeys().titleIndex, index);
    return m_settings.Save();
}

bool ReportTitles::chooseForRun(int index)
{
    if (index < 0 || index >= m_entries.size())
        return false;
    m_current = m_entries.at(index);
    return true;
}

Status ReportTitles::setCurrentAsDefault(int menuIndex)
{
    if (menuIndex < 0 || menuIndex >= m_entries.size())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("title index %1").arg(menuIndex));
    // Only the stored values change; m_selected and m_current stay as they are.
    m_settings.write(printKeys().titleIndex, menuIndex);
    m_settings.write(printKeys().title, m_entries.at(menuIndex));
    return m_settings.Save();
}

QStringList ReportTitles::fileLines() const
{
    const Result<LineListFile> file = LineListFile::load(m_listFile);
    // Any load failure gives an empty list, not only a missing file.
    return file ? file.value().lines() : QStringList();
}

Status ReportTitles::writeList(const QString &text)
{
    Result<LineListFile> loaded = LineListFile::load(m_listFile);
    LineListFile file = loaded ? loaded.value() : LineListFile(m_listFile);
    file.setText(text);
    // If the save fails, it returns before reloading, so the entries stay as before.
    if (Status saved = file.save(); !saved)
        return saved;
    (void)load();
    // The file was saved and reloaded; the problems from load() are dropped.
    return {};
}

} // namespace sd
