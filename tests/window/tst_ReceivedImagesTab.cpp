/*
 * Checks the received-images tab offscreen against a fresh database for each back end, with
 * "today" pinned to 2024-03-12 through the list's clock lambda. Each test builds a TabFixture,
 * opens its database, calls make() to build the list and the tab on that connection, then inserts
 * rows through ReceivedImageRepository. It then calls the tab's click slots, poll(), show() or
 * hide() directly and checks the model's rows in order, the count label, the grid selection and
 * the poll timer.
 */
#include "app/ReceivedImageRepository.h"
#include "app/RunLog.h"
#include "app/SqlStatement.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"
#include "window/features/receivedimages/ReceivedImagesList.h"
#include "window/features/receivedimages/ReceivedImagesModel.h"
#include "window/features/receivedimages/ReceivedImagesTab.h"

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace sd;
using sd::test::DatabaseFixture;
using sd::test::MessageRecorder;

namespace {

// Serves as the list's own room and as the default room of every inserted image, so an image given
// any other room should be filtered out.
const QString room = QStringLiteral("超声一室");
// make() hands the list a lambda that returns this date, so the "today" search never depends on
// the real clock.
const QDate today(2024, 3, 12);

// The path is built from the name, so "morning" gives "/images/DICOM/1.2/morning.jpg", which is
// the exact string todayAndPoll expects openRequested to carry.
ReceivedImage image(const QString &name, const QDateTime &when, const QString &imageRoom = room)
{
    ReceivedImage row;
    row.name = name;
    row.examDateTime = when;
    row.imgPath = QStringLiteral("/images/DICOM/1.2/") + name + QStringLiteral(".jpg");
    row.studyUid = QStringLiteral("1.2");
    row.workRoomName = imageRoom;
    return row;
}

QDateTime at(const QDate &day, int hour, int minute, int second)
{
    return QDateTime(day, QTime(hour, minute, second));
}

// Reads the names in model order, top row first, so a comparison against this list checks the
// order as well as the contents.
QStringList shownNames(const ReceivedImagesTab &tab)
{
    QStringList names;
    for (int row = 0; row < tab.model->rowCount(); ++row)
        names.append(tab.model->row(row)->name);
    return names;
}

// The tab over a fresh database of the current back end, "today" being 2024-03-12.
struct TabFixture
{
    DatabaseFixture db;
    RunLog log;
    std::unique_ptr<ReceivedImagesList> list;
    std::unique_ptr<ReceivedImagesTab> tab;

    // The tab takes the list by reference, and because list is declared before tab, the tab is
    // destroyed first when the fixture goes away.
    void make()
    {
        ReceivedImagesList::Context context;
        context.connection = &db.connection();
        context.room = room;
        context.inspectionFolder = db.folder();
        context.today = [] { return today; };
        list = std::make_unique<ReceivedImagesList>(std::move(context));
        tab = std::make_unique<ReceivedImagesTab>(*list, log);
    }
    // Reports only whether the repository's add succeeded, so callers wrap it in QVERIFY to stop
    // at a failed insert.
    bool add(const ReceivedImage &row)
    {
        ReceivedImageRepository repository(db.connection());
        return repository.add(row).ok();
    }
};

} // namespace

// The tab "接收影像列表" offscreen on both back ends.
class tst_ReceivedImagesTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot adds one row per back end, so every test below runs once on each database.
    void todayAndPoll_data() { DatabaseFixture::addBackendRows(); }
    void todayAndPoll();
    void searchIncludesTheEndDate_data() { DatabaseFixture::addBackendRows(); }
    void searchIncludesTheEndDate();
    void deleteAsksFirst_data() { DatabaseFixture::addBackendRows(); }
    void deleteAsksFirst();
    void pollsOnlyWhileShown_data() { DatabaseFixture::addBackendRows(); }
    void pollsOnlyWhileShown();
};

void tst_ReceivedImagesTab::todayAndPoll()
{
    TabFixture f;
    SD_OPEN_DATABASE(f.db, true);
    f.make();
    // Of these three rows only "morning" is both today and in this room; "yesterday" at 23:00
    // checks the date bound, and "other room" checks the room filter.
    QVERIFY(f.add(image(QStringLiteral("morning"), at(today, 8, 0, 0))));
    QVERIFY(f.add(image(QStringLiteral("yesterday"), at(today.addDays(-1), 23, 0, 0))));
    QVERIFY(f.add(image(QStringLiteral("other room"), at(today, 9, 0, 0), QStringLiteral("超声二室"))));
    f.tab->todayClick();
    QCOMPARE(shownNames(*f.tab), QStringList{QStringLiteral("morning")});
    QCOMPARE(f.tab->countLabel->text(), QStringLiteral("共检索到 1 例"));
    // Row 0 is "morning"; after the poll the new row goes on top, so the test expects the current
    // index to follow it down to row 1.
    f.tab->grid->selectRow(0);

    // An image received meanwhile appears at the next poll, on top; the selection stays
    // on its row.
    QVERIFY(f.add(image(QStringLiteral("just now"), at(today, 10, 0, 0))));
    f.tab->poll();
    QCOMPARE(shownNames(*f.tab), (QStringList{QStringLiteral("just now"), QStringLiteral("morning")}));
    QCOMPARE(f.tab->countLabel->text(), QStringLiteral("共检索到 2 例"));
    QCOMPARE(f.tab->grid->currentIndex().row(), 1);

    // openClick acts on the selected row ("morning"), and the spy reads the image path from the
    // signal's first argument.
    QSignalSpy opened(f.tab.get(), &ReceivedImagesTab::openRequested);
    f.tab->openClick();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toString(), QStringLiteral("/images/DICOM/1.2/morning.jpg"));
}

void tst_ReceivedImagesTab::searchIncludesTheEndDate()
{
    TabFixture f;
    SD_OPEN_DATABASE(f.db, true);
    f.make();
    // These rows sit on the bounds: midnight of the start date and 23:59:30 of the end date should
    // be found, and midnight of the following day should not, so the end date counts as a whole
    // day.
    QVERIFY(f.add(image(QStringLiteral("first day"), at(QDate(2024, 3, 1), 0, 0, 0))));
    QVERIFY(f.add(image(QStringLiteral("end date 23:59:30"), at(QDate(2024, 3, 5), 23, 59, 30))));
    QVERIFY(f.add(image(QStringLiteral("day after"), at(QDate(2024, 3, 6), 0, 0, 0))));
    f.tab->startDate->setDate(QDate(2024, 3, 1));
    f.tab->endDate->setDate(QDate(2024, 3, 5));
    f.tab->searchClick();
    QCOMPARE(shownNames(*f.tab), (QStringList{QStringLiteral("end date 23:59:30"), QStringLiteral("first day")}));
    QCOMPARE(f.tab->countLabel->text(), QStringLiteral("共检索到 2 例"));
    // The search is also expected to write the repository's inspection file into the folder given
    // as context.inspectionFolder.
    QVERIFY(QFileInfo::exists(QDir(f.db.folder()).filePath(ReceivedImageRepository::inspectionFileName())));
    // A poll keeps to the search, not to today.
    f.tab->poll();
    QCOMPARE(f.tab->model->rowCount(), 2);
}

void tst_ReceivedImagesTab::deleteAsksFirst()
{
    TabFixture f;
    SD_OPEN_DATABASE(f.db, true);
    f.make();
    QVERIFY(f.add(image(QStringLiteral("kept"), at(today, 8, 0, 0))));
    QVERIFY(f.add(image(QStringLiteral("deleted"), at(today, 9, 0, 0))));
    f.tab->todayClick();
    f.tab->grid->selectRow(0);
    {
        // The recorder answers No. The tab should ask exactly one question and leave both rows in
        // place; row 0 is "deleted" because its 09:00 entry lists first.
        MessageRecorder no(Messages::No);
        f.tab->deleteClick();
        QCOMPARE(no.texts.size(), 1);
    }
    QCOMPARE(f.tab->model->rowCount(), 2);
    {
        MessageRecorder yes(Messages::Yes);
        f.tab->deleteClick();
        QCOMPARE(yes.texts.size(), 1);
    }
    QCOMPARE(shownNames(*f.tab), QStringList{QStringLiteral("kept")});
    QCOMPARE(f.tab->countLabel->text(), QStringLiteral("共检索到 1 例"));
    // Counts directly in ReceivedImg to show that the delete reached the table, not just the
    // model.
    SqlStatement count(f.db.connection(), QStringLiteral("count"), QStringLiteral("SELECT COUNT(*) AS n FROM ReceivedImg"));
    QVERIFY(count.exec().ok() && count.next());
    QCOMPARE(count.integer(QStringLiteral("n")), 1);
}

void tst_ReceivedImagesTab::pollsOnlyWhileShown()
{
    TabFixture f;
    SD_OPEN_DATABASE(f.db, true);
    f.make();
    // The timer is set to 2000 ms but should stay inactive until the tab is shown.
    QCOMPARE(f.tab->pollTimer->interval(), 2000);
    QVERIFY(!f.tab->pollTimer->isActive());
    QVERIFY(f.add(image(QStringLiteral("before show"), at(today, 8, 0, 0))));
    f.tab->show();
    QVERIFY(f.tab->pollTimer->isActive());
    // Showing lists at once.
    QCOMPARE(shownNames(*f.tab), QStringList{QStringLiteral("before show")});
    QVERIFY(f.add(image(QStringLiteral("while shown"), at(today, 9, 0, 0))));
    // Waits up to 5000 ms, longer than two poll intervals, for a timer-driven poll to add the new
    // row.
    QTRY_COMPARE_WITH_TIMEOUT(f.tab->model->rowCount(), 2, 5000);
    f.tab->hide();
    QVERIFY(!f.tab->pollTimer->isActive());
}

QTEST_MAIN(tst_ReceivedImagesTab)
#include "tst_ReceivedImagesTab.moc"
