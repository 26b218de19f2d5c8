#pragma once

#include "flow/QueueRepository.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;

namespace sd {

class BoolSetting;
class CallScreenClient;
class QueueController;
class RunLog;
class TSystemParams;

// "工作列表": the waiting patients of the queue in three lists (normal, emergency,
// appointment) and the patients this room accepted today, the call buttons, the option
// boxes and the pop-up menus. A thin form over QueueController; what needs the rest of
// the station (a new record, loading an entry, pictures) goes out as signals. Modeless,
// made on first use and reused; GUI thread.
class TQueueFrom : public QWidget
{
    Q_OBJECT

public:
    // The drop-down of "呼叫到达" and the accepted list's "创建新记录-…".
    enum class Arrival { CaptureAndReport, CaptureOnly, ReportOnly };

    TQueueFrom(QueueController &controller, CallScreenClient &callScreen, TSystemParams &settings, RunLog &log,
               int partColumnWidth, QWidget *parent = nullptr);

    // Showing: options from the settings, the lists, the timers, the geometry.
    void showWindow();
    // The grids' row of an entry id (the row the tests and the pop-ups act on).
    QTableView *grid(QueueList which) const { return m_grids.at(std::size_t(which)); }
    // The accepted list's row under the last mouse-down (-1: none).
    int acceptedUnderMouse() const { return m_acceptedUnderMouse; }

Q_SIGNALS:
    void arrivalRequested(sd::TQueueFrom::Arrival kind, int zdlid, bool fromAcceptedList);
    void loadEntryRequested(int zdlid);
    void entryCaptureRequested(int zdlid);
    void viewImagesRequested(int zdlid);
    void shownChanged(bool shown);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow(int partColumnWidth);
    QTableView *makeGrid(QueueList which, const QString &name);
    void fillGrids();
    void fillGrid(QueueList which);
    void fillQueueBox();
    void applyOptions();
    void writeOption(const BoolSetting &setting, bool value);
    int rowId(QueueList which, int row) const;
    void rowClicked(QueueList which, int row);
    void showItems(QueueList which, int row);
    void sortBy(QueueList which, int column);
    void gridMenu(QueueList which, const QPoint &position);
    void updateConnectionButton();
    void dockCheck();
    void setCallButtons();
    void remarkClicked();
    void voiceClicked();
    void transferClicked();
    void setRoomStatus(bool busy);
    void refreshRoomStatus();
    void refresh();

    QueueController &m_controller;
    CallScreenClient &m_callScreen;
    TSystemParams &m_settings;
    RunLog &m_log;
    std::array<QTableView *, 4> m_grids{};
    std::array<QStandardItemModel *, 4> m_models{};
    QTabWidget *m_waitingTabs = nullptr;
    QSplitter *m_splitter = nullptr;
    QLabel *m_roomLabel = nullptr;
    QLabel *m_siteLabel = nullptr;
    QLabel *m_queueCaption = nullptr;
    QComboBox *m_queueBox = nullptr;
    QLabel *m_lastCallLabel = nullptr;
    QLineEdit *m_items = nullptr;
    std::array<QLabel *, 3> m_counts{};
    QFrame *m_alertPanel = nullptr;
    QWidget *m_optionPanels = nullptr;
    QToolButton *m_sequential = nullptr;
    QToolButton *m_directed = nullptr;
    QToolButton *m_repeat = nullptr;
    QToolButton *m_busy = nullptr;
    QToolButton *m_idle = nullptr;
    QToolButton *m_arrived = nullptr;
    QPushButton *m_link = nullptr;
    QCheckBox *m_notLimited = nullptr;
    QCheckBox *m_onlyThisRoom = nullptr;
    QCheckBox *m_udp = nullptr;
    QCheckBox *m_noScreen = nullptr;
    QCheckBox *m_showHint = nullptr;
    QCheckBox *m_snapLeft = nullptr;
    QCheckBox *m_autoRefresh = nullptr;
    QCheckBox *m_autoCreate = nullptr;
    QComboBox *m_appointmentFilter = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QTimer *m_connectionTimer = nullptr;
    QTimer *m_dockTimer = nullptr;
    QString m_sortColumn;
    bool m_sortAscending = true;
    int m_acceptedUnderMouse = -1;
    bool m_repeatLocked = false;
    bool m_loading = false;
};

} // namespace sd
