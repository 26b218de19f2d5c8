#pragma once

#include "output/ReportConfirmationRepository.h"
#include "window/features/reportstates/ConfirmationSort.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTableView;

namespace sd {

class ConfirmationGridModel;
class ReportConfirmation;
class Station;

// "报告确认状态查询": the conditions "查询条件" above a splitter with the examinations
// (left, master) and the request items of the examination clicked on the left (right,
// detail). Title clicks sort; the pop-up menus confirm or cancel fees (B_HisFeeChange,
// asked when a command runs) and release a printed report. Thin: ReportConfirmation
// does the work. Created on first use and kept by the feature.
class TReportStateQueRenState : public QDialog
{
    Q_OBJECT

public:
    TReportStateQueRenState(Station &station, ReportConfirmation &logic, QWidget *parent = nullptr);

    // The window's state on show: the splitter, the rooms with the station's room and
    // "不限", both dates today, "状态" "未完成", "工号" the user's number (disabled).
    void prepare();
    ConfirmationConditions conditions() const;

    // "查询": the left grid, or the failure said (the grid stays as it was).
    void Btn_QueryClick();
    // A row of the left grid chosen: its items on the right.
    void showItems(int row);
    // A title click on grid's column.
    void titleClicked(QTableView *grid, int column);
    // The pop-up commands.
    void leftConfirm(const QString &status);
    void rightConfirm(const QString &status);
    void releaseReport();

    ConfirmationGridModel *masterModel() const { return m_master; }
    ConfirmationGridModel *itemModel() const { return m_items; }
    QTableView *masterGrid() const { return m_masterGrid; }
    QTableView *itemGrid() const { return m_itemGrid; }
    QMenu *masterMenu() const { return m_masterMenu; }
    QMenu *itemMenu() const { return m_itemMenu; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *makeGrid(const QString &name, const QString &caption, ConfirmationGridModel *model);
    void setWidths(QTableView *grid, const QList<QPair<QString, int>> &widths);
    void updateMenus();
    void saveSplitter();
    // The left grid's current examination (accnu), empty with none.
    QString currentExamination() const;
    bool haveRows(ConfirmationGridModel *model);

    Station &m_station;
    ReportConfirmation &m_logic;
    ConfirmationSort m_sort;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_room = nullptr;
    QLabel *m_userLabel = nullptr;
    QLineEdit *m_user = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_state = nullptr;
    QLabel *m_status = nullptr;
    QSplitter *m_splitter = nullptr;
    ConfirmationGridModel *m_master = nullptr;
    ConfirmationGridModel *m_items = nullptr;
    QTableView *m_masterGrid = nullptr;
    QTableView *m_itemGrid = nullptr;
    QMenu *m_masterMenu = nullptr;
    QMenu *m_itemMenu = nullptr;
};

} // namespace sd
