#pragma once

#include <QDialog>
#include <QPointer>

class QTreeWidget;

namespace sd {

class DesktopOpener;
class RunLog;

// "报告存档": the PDF copies of the shown record's prints (ReportArchive), newest
// last, with their time and size; a double-click opens one with the desktop's viewer.
// Thin; GUI thread.
class TReportArchiveForm : public QDialog
{
    Q_OBJECT

public:
    TReportArchiveForm(DesktopOpener *desktop, RunLog *log, QWidget *parent = nullptr);

    // Lists the archive of the record numbered csid with image folder imageFolder.
    void showRecord(const QString &csid, const QString &imageFolder);
    QTreeWidget *list() const { return m_list; }

private:
    DesktopOpener *m_desktop = nullptr;
    RunLog *m_log = nullptr;
    QTreeWidget *m_list = nullptr;
};

} // namespace sd
