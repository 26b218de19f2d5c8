#pragma once

#include "records/RoomMarks.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace sd {

class Station;
class TodayListController;
class TodayListDelegate;

// The "当日列表" tab: the capture panel, the list controls, the grid and its pop-up
// menu, over a TodayListController. Controls carry their names as objectName.
class TodayListForm : public QWidget
{
    Q_OBJECT

public:
    TodayListForm(Station &station, TodayListController &controller, QWidget *parent = nullptr);

    // Asks for the export file; tests replace it. Default: a save dialog for .xlsx.
    void setExportFileChooser(std::function<QString()> chooser) { m_chooseExportFile = std::move(chooser); }
    // The row of the grid's current index, -1 without one.
    int currentRow() const;

public Q_SLOTS:
    // The tab became the current one.
    void tabShown();
    void Btn_today_SelectClick();
    void Btn_today_ExportClick();
    void Btn_QuickSearchClick();
    void Btn_CapClick();
    void Btn_CapWriteClick();
    void Btn_WriteClick();
    void DBGrid_TodayDblClick(const QModelIndex &index);

private:
    void build();
    void connectControls();
    void showCaptureTarget(const TcurrentCapPatientInfo &target);
    void syncDates();
    void applyColumnLayout();
    static void paintCheckBox(QCheckBox *box);

    Station &m_station;
    TodayListController &m_controller;
    std::function<QString()> m_chooseExportFile;

    QPushButton *m_capButton = nullptr;
    QPushButton *m_capWriteButton = nullptr;
    QPushButton *m_writeButton = nullptr;
    QLabel *m_capHint = nullptr;
    QLabel *m_capCount = nullptr;
    QLabel *m_capName = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_noPrint = nullptr;
    QCheckBox *m_allRooms = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_prevDay = nullptr;
    QPushButton *m_threeDays = nullptr;
    QPushButton *m_sevenDays = nullptr;
    QPushButton *m_print = nullptr;
    QComboBox *m_quickType = nullptr;
    QLineEdit *m_quickText = nullptr;
    QPushButton *m_quickSearch = nullptr;
    QTableView *m_grid = nullptr;
    TodayListDelegate *m_delegate = nullptr;
    QLabel *m_count = nullptr;
    QMenu *m_menu = nullptr;
};

} // namespace sd
