#pragma once

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace sd {

class ReceivedImagesList;
class ReceivedImagesModel;
class RunLog;

// The tab "接收影像列表": "当天", "检索" between two dates, "打开" (or a double-click)
// and "删除" (asked first), the count "共检索到 n 例". While the tab is shown the list
// is read again every pollMilliseconds, so that a newly received image appears; a
// failed poll is only logged.
class ReceivedImagesTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pollMilliseconds = 2000;

    ReceivedImagesTab(ReceivedImagesList &list, RunLog &log, QWidget *parent = nullptr);

    // "当天", "检索", "打开", "删除".
    void todayClick();
    void searchClick();
    void openClick();
    void deleteClick();
    // One poll (what the timer does).
    void poll();

    QDateEdit *startDate = nullptr;
    QDateEdit *endDate = nullptr;
    QLabel *countLabel = nullptr;
    QTableView *grid = nullptr;
    QTimer *pollTimer = nullptr;
    ReceivedImagesModel *model = nullptr;

Q_SIGNALS:
    // The picture of the chosen row.
    void openRequested(const QString &fileName);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showRows();
    qlonglong currentId() const;

    ReceivedImagesList &m_list;
    RunLog &m_log;
};

} // namespace sd
