#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

class TSystemParams;

// The report titles: the selectable titles of "RptTitle.lst" in the station folder (one
// per line, GBK or UTF-8), the default's index "/config/ReportTitle" "title_num" and
// its text "报告标题", and the title the report prints now ("reportTitle"). The menu
// list "报告标题" and the status bar's list show entries() with selectedIndex().
// Widget-free; GUI thread.
class ReportTitles
{
public:
    static const QString &fallbackTitle(); // "超声检查报告单"

    ReportTitles(TSystemParams &settings, const QString &listFile);

    // Loads the list (at start-up and after editing it): the entry at "title_num" is
    // selected when it exists; otherwise "超声检查报告单" is added and selected; without
    // the file it is the only entry. The current title is then "报告标题". Problems (an
    // unreadable file, a "title_num" that is not a number) are returned for the log;
    // the titles are usable in any case.
    QStringList load();

    QString listFile() const { return m_listFile; }
    QStringList entries() const { return m_entries; }
    int selectedIndex() const { return m_selected; }
    QString currentTitle() const { return m_current; }

    // The menu list: the entry becomes current and its index the stored "title_num"
    // (saved). InvalidArgument for an index outside the list (nothing changes).
    Status chooseFromMenu(int index);
    // The status bar: the entry becomes current for this run only.
    bool chooseForRun(int index);
    // "设置当前报告单标题为默认": the menu list's index and its text become "title_num"
    // and "报告标题" (saved).
    Status setCurrentAsDefault(int menuIndex);

    // The file's lines for the editor (empty when there is no file).
    QStringList fileLines() const;
    // "确定&C" of the editor: writes text to the file (keeping its encoding) and loads
    // again. EncodingFailed when a GBK file cannot hold the text.
    Status writeList(const QString &text);

private:
    TSystemParams &m_settings;
    QString m_listFile;
    QStringList m_entries;
    int m_selected = 0;
    QString m_current;
};

} // namespace sd
