#pragma once

#include "core/Result.h"
#include "output/ReportFormats.h"
#include "output/ReportChoice.h"
#include "output/ReportTitles.h"
#include "records/RecordPart.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;

namespace sd {

class DesktopOpener;
class RecordLifecycle;
class Station;
class Tmainform;

// Report titles and report formats in the main window: the menu list "辅助功能" /
// "报告标题" with "编辑报告标题列表" and "设置当前报告单标题为默认", the status bar's
// pickers "报告格式" and "报告标题", and "修改报告格式" (the dialog Tfixreportform).
// The preview and printing ask it, widget-free, for the current title, the chosen
// format and its checked file. GUI thread; the window owns it (parented to it).
class PrintSetupWiring : public QObject, public RecordPart, public ReportChoice
{
    Q_OBJECT

public:
    PrintSetupWiring(Tmainform &window, Station &station, DesktopOpener *desktop);

    // The record's format: new records take the default, opened ones their checked
    // `rep_format`. Call once the record lifecycle exists.
    void joinRecord(RecordLifecycle &lifecycle);

    // RecordPart: a shown record's stored format picks the status bar's format.
    int holds() const override { return 0; }
    void showReportFormat(const QString &stored) override { showRecordFormat(stored); }

    // The title the report prints ("reportTitle").
    QString currentTitle() const override { return m_titles.currentTitle(); }
    // The format chosen in the status bar (the next save stores it); empty when none.
    QString currentFormat() const override;
    // The checked file of a format name (see ReportFormats::path).
    Result<QString> formatPath(const QString &name) const { return m_formats.path(name); }
    // "/config/Print" "DefaultRptFmt".
    QString defaultFormat() const;

    const ReportTitles &titles() const { return m_titles; }
    QMenu *titleMenu() const { return m_titleMenu; }
    QAction *editTitlesAction = nullptr;   // "编辑报告标题列表"
    QAction *titleAsDefaultAction = nullptr; // "设置当前报告单标题为默认"
    QAction *fixFormatAction = nullptr;    // "修改报告格式"

public Q_SLOTS:
    // Reloads both title lists from "RptTitle.lst" and the settings.
    void loadTitles();
    // Fills "报告格式" again and selects name when it is a format (else nothing).
    void showFormats(const QString &name);
    // A shown record's stored `rep_format`: checked, else the default (one log line).
    void showRecordFormat(const QString &stored);
    void N_EditReportTitleClick();
    void N_SetDefaultReportTitleClick();
    void N_FixReportFormatClick();

private:
    void buildCommands();
    void chooseFromMenu(int index);
    void chooseInStatusBar(int index);
    void reportSaveFailure(const QString &title, const Status &saved);

    Tmainform &m_window;
    Station &m_station;
    DesktopOpener *m_desktop = nullptr;
    ReportFormats m_formats;
    ReportTitles m_titles;
    QPointer<QMenu> m_titleMenu;
    QActionGroup *m_titleGroup = nullptr;
};

} // namespace sd
