#pragma once

#include "records/RoomMarks.h"
#include "records/TodayListModel.h"
#include "records/TodayListRepository.h"

#include <QDate>
#include <QObject>

#include <functional>

namespace sd {

class RecordOpener;

class DbConnection;
class Station;

// The logic of the "当日列表" tab, without widgets: the filter, the list statement,
// the quick search, the date buttons, the commands that move the room marks and the
// export. Reports failures through Messages (which logs them). Lives on the GUI thread
// with the station's main connection.
class TodayListController : public QObject
{
    Q_OBJECT

public:
    // The dictionary look-up (Tdm::LookupDictionary at the station).
    using Dictionary = std::function<QString(const QString &name)>;

    TodayListController(Station &station, DbConnection &connection, Dictionary dictionary, QString localImageRoot,
                        QObject *parent = nullptr);

    TodayListModel &model() { return m_model; }
    RoomMarks &marks() { return m_marks; }
    TodayListFilter &filter() { return m_filter; }
    const TcurrentCapPatientInfo &captureTarget() const { return m_captureTarget; }
    const TcurrentWritePatientINfo &writingTarget() const { return m_writingTarget; }

    // The tab is shown: start = today - 100 days and end = today, or today..tomorrow
    // with "/config/TodayList" "B_useCurrentList_BeforeAndAfterOnday"; then Search.
    void showTab(const QDate &today);
    // "前一天" (1), "三天内" (2), "七天内" (6): start = today - daysBack, end = tomorrow.
    void dateButton(const QDate &today, int daysBack);
    // "检索". False when the statement failed (reported).
    bool Search();
    // "查": on exactly one found record does "写+采".
    bool QuickSearch(QuickSearchKind kind, const QString &text);

    // The commands on a list row.
    void openForWriting(int row);     // double-click: writing mark, open
    void captureAndWrite(int row);    // "采+写" / "写+采"
    void writeOnly(int row);          // "写"
    void captureOnly(int row);        // "采"
    void noCaptureNoWrite(int row);   // "不采不写"
    void captureInto(int row);        // "采集"
    // "导出" to path (.xlsx). The caller has checked B_inAndOut.
    Status exportTo(const QString &path);

    // Opens a listed record in the main window (the record lifecycle's OpenRecord); false
    // when it was not opened (the user kept the shown record, or the open failed): the
    // marks then stay where they are. Without an opener the request is only announced
    // (openRecordRequested).
    using Opener = std::function<bool(qlonglong id, const QString &csid)>;
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    // The same through the record lifecycle's interface (not owned; it outlives the list).
    void setOpener(RecordOpener *opener);

    // The room of the record shown in the main window (the run-time log names it).
    void setOpenedSiteName(const QString &siteName) { m_openedSiteName = siteName; }

    // Rows of the list read at a time (the grid reads a page when it first shows a row
    // of it); 0 reads the whole list at each search.
    void setPageRows(int rows) { m_pageRows = rows; }

    // Re-reads both targets and announces the capture target.
    void refreshTargets();

Q_SIGNALS:
    // A listed record is to be opened for editing (the record lifecycle does it).
    void openRecordRequested(qlonglong id, const QString &csid);
    // "不采不写": the shown record is to be saved first.
    void saveShownRecordRequested();
    // "采集": one capture straight into csid's image folder, without opening it.
    void captureIntoRequested(const QString &csid);
    void captureTargetChanged(const sd::TcurrentCapPatientInfo &target);
    void searched(const QString &countText);

private:
    QString baseStatement();
    // Moves the marks to row's record; with open, the record is opened first, so that
    // a record listed from another room becomes this room's before it takes a mark.
    // False when the record was to be opened and was not (nothing moved).
    bool moveMarks(int row, bool capture, bool writing, bool open);
    bool report(const Status &status, const QString &title);

    Station &m_station;
    DbConnection &m_connection;
    Dictionary m_dictionary;
    TodayListRepository m_repository;
    RoomMarks m_marks;
    TodayListModel m_model;
    TodayListFilter m_filter;
    TcurrentCapPatientInfo m_captureTarget;
    TcurrentWritePatientINfo m_writingTarget;
    QString m_openedSiteName;
    Opener m_opener;
    int m_pageRows = 200;
};

} // namespace sd
