#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace sd {

class ReportTitles;

// "编辑报告单标题": a memo with the lines of "RptTitle.lst". "确定&C" writes the memo to
// the file and reloads the titles (the caller then refreshes both lists); a failure is
// shown and the window stays open. "取消&C" closes without writing.
class TEditRptTitleForm : public QDialog
{
    Q_OBJECT

public:
    explicit TEditRptTitleForm(ReportTitles &titles, QWidget *parent = nullptr);

    QPlainTextEdit *memo = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

public Q_SLOTS:
    void BitBtn_OkClick();

private:
    ReportTitles &m_titles;
};

} // namespace sd
