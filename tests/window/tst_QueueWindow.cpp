/*
 * Tests the queue work list window offscreen over a SQLite fixture: grid contents and hidden
 * columns, sorting by a column title, the lock of the call buttons after a call, and the option
 * check boxes writing through. The Window helper fills the database with a room and queue entries,
 * builds the repository and a controller bound to that room, loads settings naming the work room,
 * and then builds and shows TQueueFrom; tests read the grids back through the helper's model and
 * column accessors. MessageRecorder is created first in each test so messages raised while the
 * window opens are caught.
 */
#include "app/RunLog.h"
#include "app/SqlStatement.h"
#include "app/TSystemParams.h"
#include "flow/CallScreenClient.h"
#include "flow/DoorScreenClient.h"
#include "flow/QueueController.h"
#include "flow/QueueDesk.h"
#include "flow/QueueRepository.h"
#include "flow/QueueWindowKeys.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"
#include "window/features/queue/TQueueFrom.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace sd;
using namespace sd::test;

// The work list window offscreen over a real database: what the grids show, the sort
// by a column title, the lock of the call buttons and the option boxes.
class tst_QueueWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridsShowTheLists();
    void titleClickSorts();
    void callButtonsLock_data();
    void callButtonsLock();
    void optionBoxesAreWritten();

private:
    // Members are built in declaration order, so the log exists before the screen clients that
    // take it, and are destroyed in reverse, so the window goes before the controller, repository
    // and database fixture it uses.
    struct Window
    {
        Window()
            : callScreen(log), doorScreen(log)
        {
        }
        // Returns false at the first failing step; names are added as normal entries in the order
        // given, and a non-empty emergencyName is added with the emergency priority so it lands in
        // the emergency list.
        bool open(const QStringList &names, const QString &emergencyName = {})
        {
            if (!fixture.open(QStringLiteral("sqlite")).ok())
                return false;
            if (!QueueDesk::addRoom(fixture.connection(), QStringLiteral("超声一室"), QStringLiteral("超声队列")).ok())
                return false;
            for (const QString &name : names) {
                QueueDesk::Entry entry;
                entry.name = name;
                if (!QueueDesk::addEntry(fixture.connection(), entry).ok())
                    return false;
            }
            if (!emergencyName.isEmpty()) {
                QueueDesk::Entry entry;
                entry.name = emergencyName;
                entry.priority = QStringLiteral("急诊");
                if (!QueueDesk::addEntry(fixture.connection(), entry).ok())
                    return false;
            }
            repository = std::make_unique<QueueRepository>(fixture.connection());
            controller = std::make_unique<QueueController>(*repository, callScreen, doorScreen, log);
            if (!controller->bindRoom(QStringLiteral("超声一室")).ok())
                return false;
            // Settings start from an empty config with only the work room name written, so each
            // option starts from its default.
            if (!settings.LoadFromText(QStringLiteral("<config/>")).ok())
                return false;
            (void)settings.WriteString(QStringLiteral("/config/WorkRoom"), QStringLiteral("WorkRoomName"), QStringLiteral("超声一室"));
            window = std::make_unique<TQueueFrom>(*controller, callScreen, settings, log, 120);
            window->showWindow();
            return true;
        }
        QStandardItemModel *model(QueueList which) const { return qobject_cast<QStandardItemModel *>(window->grid(which)->model()); }
        // Matches by caption prefix so a title carrying a sort arrow still matches; the last match
        // wins, and an unknown caption gives an empty list.
        QStringList column(QueueList which, const QString &caption) const
        {
            QStandardItemModel *rows = model(which);
            int at = -1;
            for (int c = 0; c < rows->columnCount(); ++c) {
                if (rows->horizontalHeaderItem(c)->text().startsWith(caption))
                    at = c;
            }
            QStringList values;
            for (int r = 0; at >= 0 && r < rows->rowCount(); ++r)
                values.append(rows->item(r, at)->text());
            return values;
        }
        DatabaseFixture fixture;
        RunLog log;
        CallScreenClient callScreen;
        DoorScreenClient doorScreen;
        TSystemParams settings;
        std::unique_ptr<QueueRepository> repository;
        std::unique_ptr<QueueController> controller;
        std::unique_ptr<TQueueFrom> window;
    };
};

void tst_QueueWindow::gridsShowTheLists()
{
    MessageRecorder messages;
    Window w;
    QVERIFY(w.open({QStringLiteral("张三"), QStringLiteral("李四")}, QStringLiteral("王五")));
    QCOMPARE(w.column(QueueList::Normal, QStringLiteral("病人姓名")), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    QCOMPARE(w.column(QueueList::Emergency, QStringLiteral("病人姓名")), QStringList{QStringLiteral("王五")});
    QTableView *normal = w.window->grid(QueueList::Normal);
    for (int c = 0; c < w.model(QueueList::Normal)->columnCount(); ++c) {
        const QString caption = w.model(QueueList::Normal)->horizontalHeaderItem(c)->text();
        // Exactly the internal id, state and priority columns are hidden; each other column of the
        // normal grid stays visible.
        QCOMPARE(normal->isColumnHidden(c), caption == QStringLiteral("zdlid") || caption == QStringLiteral("yxid")
                                                || caption == QStringLiteral("dlid") || caption == QStringLiteral("moneyS")
                                                || caption == QStringLiteral("youxianji") || caption == QStringLiteral("roomid")
                                                || caption == QStringLiteral("hjstate") || caption == QStringLiteral("items"));
    }
    // An emergency patient: the alert shows and the emergency list comes to the front.
    auto *alert = w.window->findChild<QFrame *>(QStringLiteral("Panel_Alert"));
    QVERIFY(alert && alert->isVisible());
    QCOMPARE(w.window->findChild<QTabWidget *>(QStringLiteral("PageControl_Queue"))->currentIndex(), int(QueueList::Emergency));
    QCOMPARE(w.window->findChild<QLabel *>(QStringLiteral("DBGrid_Normal_Count"))->text(), QStringLiteral("普通排队: 2 人"));
    QVERIFY(messages.texts.isEmpty());
}

// Ten entries with queue numbers 1 to 10: the first title click sorts ascending and marks the
// title with an up arrow, the second descending with a down arrow.
void tst_QueueWindow::titleClickSorts()
{
    MessageRecorder messages;
    Window w;
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names.append(QStringLiteral("病人%1").arg(i));
    QVERIFY(w.open(names));
    QStandardItemModel *model = w.model(QueueList::Normal);
    int nameColumn = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->horizontalHeaderItem(c)->text() == QStringLiteral("排队号"))
            nameColumn = c;
    }
    QVERIFY(nameColumn >= 0);
    QHeaderView *header = w.window->grid(QueueList::Normal)->horizontalHeader();
    Q_EMIT header->sectionClicked(nameColumn);
    QCOMPARE(w.model(QueueList::Normal)->horizontalHeaderItem(nameColumn)->text(), QStringLiteral("排队号↑"));
    // The order is numeric, with 10 after 9, not text order where 10 would follow 1.
    QCOMPARE(w.column(QueueList::Normal, QStringLiteral("排队号")), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    Q_EMIT header->sectionClicked(nameColumn);
    QCOMPARE(w.model(QueueList::Normal)->horizontalHeaderItem(nameColumn)->text(), QStringLiteral("排队号↓"));
    QCOMPARE(w.column(QueueList::Normal, QStringLiteral("排队号")), (QStringList{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    // The arrow is on one title only, in every grid.
    QVERIFY(!w.model(QueueList::Accepted)->horizontalHeaderItem(nameColumn)->text().contains(QStringLiteral("↑")));
}

// A normal call locks all three buttons; a repeat call locks the directed and repeat buttons and
// leaves the sequential one enabled.
void tst_QueueWindow::callButtonsLock_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("sequentialEnabled");
    QTest::newRow("lock after a call: all three") << false << false;
    QTest::newRow("repeat: directed and repeat only") << true << true;
}

void tst_QueueWindow::callButtonsLock()
{
    QFETCH(bool, repeat);
    QFETCH(bool, sequentialEnabled);
    MessageRecorder messages;
    Window w;
    QVERIFY(w.open({QStringLiteral("张三")}));
    // A one-second lock with no screen output, so the call needs no screen and the lock ends well
    // inside the three-second wait below.
    w.controller->options().lockAfterCall = true;
    w.controller->options().lockSeconds = 1;
    w.controller->options().noScreen = true;
    auto *sequential = w.window->findChild<QToolButton *>(QStringLiteral("Btn_shenHu"));
    auto *directed = w.window->findChild<QToolButton *>(QStringLiteral("RzToolButton1"));
    auto *again = w.window->findChild<QToolButton *>(QStringLiteral("Btn_ReHj"));
    QVERIFY(sequential && directed && again);
    if (repeat)
        again->click();
    else
        sequential->click();
    QCOMPARE(sequential->isEnabled(), sequentialEnabled);
    QVERIFY(!directed->isEnabled());
    QVERIFY(!again->isEnabled());
    // The lock ends after the lock time, with a refresh.
    QTRY_VERIFY_WITH_TIMEOUT(sequential->isEnabled() && directed->isEnabled() && again->isEnabled(), 3000);
}

// The UDP box starts checked; each click changes the controller option and the saved setting at
// once, and the grid still lists the single entry afterwards.
void tst_QueueWindow::optionBoxesAreWritten()
{
    MessageRecorder messages;
    Window w;
    QVERIFY(w.open({QStringLiteral("张三")}));
    auto *udp = w.window->findChild<QCheckBox *>(QStringLiteral("Check_UseUdp"));
    QVERIFY(udp && udp->isChecked());
    udp->click();
    QVERIFY(!w.controller->options().udp);
    QCOMPARE(w.settings.read(queueWindowKeys().useUdp), false);
    auto *notLimited = w.window->findChild<QCheckBox *>(QStringLiteral("ck_NotLimit"));
    notLimited->click();
    QVERIFY(w.controller->options().notLimited);
    QCOMPARE(w.settings.read(queueWindowKeys().notLimited), true);
    QCOMPARE(w.column(QueueList::Normal, QStringLiteral("病人姓名")), QStringList{QStringLiteral("张三")});
}

QTEST_MAIN(tst_QueueWindow)
#include "tst_QueueWindow.moc"
