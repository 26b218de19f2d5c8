/*
 * Drives the today list without widgets. It keeps a TodayListFilter, picks the list statement from
 * the dictionary or the repository's built-in one, searches through TodayListRepository into
 * TodayListModel, and moves the room's capture and writing marks through RoomMarks. Each row
 * command reads the row's csid, may ask the opener to open the record first, sets the marks,
 * searches again and re-reads the targets, so the grid and the capture panel follow the new marks.
 * Failures pass through report, which logs the code and detail and shows the user the error's
 * text.
 */
#include "records/TodayListController.h"

#include "records/RecordKeys.h"

#include "records/RecordOpener.h"

#include "app/Messages.h"
#include "app/Station.h"
#include "records/TodayListExport.h"

namespace sd {

namespace {

// Title of every warning and log line this controller raises for the list.
const QString listTitle = QStringLiteral("当日列表");

} // namespace

// The repository gets the station's "sql" file path only when the station has a folder, otherwise
// an empty path; the marks start on the station's room.
TodayListController::TodayListController(Station &station, DbConnection &connection, Dictionary dictionary,
                                         QString localImageRoot, QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_connection(connection)
    , m_dictionary(std::move(dictionary))
    , m_repository(connection, station.folder().isEmpty() ? QString() : station.filePath(QStringLiteral("sql")))
    , m_marks(connection, station.roomName(), std::move(localImageRoot))
{
    // The filter starts on the marks' room and today only; showTab and dateButton set the real
    // range later.
    m_filter.roomName = m_marks.roomName();
    m_filter.from = m_filter.to = QDate::currentDate();
}

// Success returns true with no side effect, so callers can use it inside a condition; on failure
// it logs, warns and returns false.
bool TodayListController::report(const Status &status, const QString &title)
{
    if (status.ok())
        return true;
    // The log line carries code and detail; the user sees the code's text.
    m_station.log().error(title, status.error().logText());
    Messages::warning(status.error().userText(), title);
    return false;
}

QString TodayListController::baseStatement()
{
    // With no dictionary, or with an entry that is empty after trimming, the built-in statement is
    // used; otherwise the entry is used untrimmed.
    const QString entry = m_dictionary ? m_dictionary(QStringLiteral("sql_TodayList")) : QString();
    return entry.trimmed().isEmpty() ? TodayListRepository::builtInStatement() : entry;
}

void TodayListController::showTab(const QDate &today)
{
    // With the setting on, the range is today through tomorrow; with it off, it runs from 100 days
    // before today through today.
    if (m_station.settings().read(recordKeys().todayListBeforeAndAfterDay)) {
        m_filter.from = today;
        m_filter.to = today.addDays(1);
    } else {
        m_filter.from = today.addDays(-100);
        m_filter.to = today;
    }
    Search();
}

void TodayListController::dateButton(const QDate &today, int daysBack)
{
    // With daysBack 6, from is six days before today and to is tomorrow.
    m_filter.from = today.addDays(-daysBack);
    m_filter.to = today.addDays(1);
    Search();
}

bool TodayListController::Search()
{
    // The room is re-read from the station at every search, and the marks follow it, so a room
    // change takes effect at the next search.
    m_filter.roomName = m_station.roomName();
    m_marks.setRoomName(m_filter.roomName);
    const QString base = baseStatement();
    // With a positive page size the keyed search is used and later pages come through the reader
    // below; with 0 the whole list is read and wrapped into the keyed form's first member, so both
    // paths feed setKeyedRows.
    Result<TodayListKeyed> rows = m_pageRows > 0 ? m_repository.searchKeyed(base, m_filter, m_pageRows)
                                                 : [&]() -> Result<TodayListKeyed> {
        Result<TodayListRows> whole = m_repository.search(base, m_filter);
        if (!whole)
            return whole.error();
        TodayListKeyed result;
        result.first = std::move(whole.value());
        return result;
    }();
    // Logged before the result is known, with the search room and the room of the record shown in
    // the main window.
    m_station.log().add(QStringLiteral("mainform"), QStringLiteral("Function:Btn_today_SelectClick(当日列表)->*var WorkRoomName=")
                                                         + m_filter.roomName + QStringLiteral("临时变量var opened_Sitename=")
                                                         + m_openedSiteName);
    // The grid is emptied before the warning, and searched still fires so the count label is
    // refreshed.
    if (!rows) {
        m_model.clear();
        report(rows.error(), listTitle);
        Q_EMIT searched(m_model.countText());
        return false;
    }
    // A missing name-column entry becomes "1". A part width that is missing, not a number or not
    // positive becomes 100.
    const QString nameColumn = m_dictionary ? m_dictionary(QStringLiteral("当日列表姓名列所在序号")) : QString();
    const int partWidth = m_dictionary ? m_dictionary(QStringLiteral("检查部位宽度")).trimmed().toInt() : 0;
    // The pages come from the statement the list was searched with.
    auto reader = [this, base](const QList<qlonglong> &ids, int skip) {
        Result<TodayListRows> read = m_repository.rowsOf(base, ids, skip);
        if (!read)
            m_station.log().error(listTitle, read.error().logText());
        return read;
    };
    m_model.setKeyedRows(std::move(rows.value()), reader, m_pageRows, nameColumn.isEmpty() ? QStringLiteral("1") : nameColumn,
                         partWidth > 0 ? partWidth : 100);
    Q_EMIT searched(m_model.countText());
    return true;
}

bool TodayListController::QuickSearch(QuickSearchKind kind, const QString &text)
{
    // Reads every match at once, with no paging, and always uses part width 100. A single hit goes
    // through captureAndWrite on row 0, which opens it, marks it and then runs the filtered
    // Search.
    Result<TodayListRows> rows = m_repository.quickSearch(baseStatement(), kind, text);
    if (!rows) {
        report(rows.error(), listTitle);
        return false;
    }
    const QString nameColumn = m_dictionary ? m_dictionary(QStringLiteral("当日列表姓名列所在序号")) : QString();
    m_model.setRows(std::move(rows.value()), nameColumn.isEmpty() ? QStringLiteral("1") : nameColumn, 100);
    Q_EMIT searched(m_model.countText());
    if (m_model.rowCount() == 1)
        captureAndWrite(0);
    return true;
}

bool TodayListController::moveMarks(int row, bool capture, bool writing, bool open)
{
    // No csid returns false before anything is announced or opened.
    const QString csid = m_model.csid(row);
    if (csid.isEmpty())
        return false;
    if (open) {
        // The request is announced even when an opener is installed; the opener's answer then
        // decides whether the marks move.
        Q_EMIT openRecordRequested(m_model.id(row), csid);
        // Kept the shown record (cancelled, or its save refused): the marks stay too.
        if (m_opener && !m_opener(m_model.id(row), csid))
            return false;
    }
    m_marks.setRoomName(m_station.roomName());
    // The writing mark is set only after the capture mark succeeded; a failed capture mark is
    // warned and the writing mark is skipped.
    if (capture && !report(m_marks.SetCaptureMark(csid, true), listTitle))
        return true;
    if (writing)
        report(m_marks.SetWritingMark(csid, true), listTitle);
    return true;
}

void TodayListController::openForWriting(int row)
{
    // Each row command moves the marks, searches so the grid shows them, then refreshes the
    // targets. The search runs even when the open was refused.
    moveMarks(row, false, true, true);
    Search();
    refreshTargets();
}

void TodayListController::captureAndWrite(int row)
{
    moveMarks(row, true, true, true);
    Search();
    refreshTargets();
}

void TodayListController::writeOnly(int row)
{
    moveMarks(row, false, true, true);
    Search();
    refreshTargets();
}

void TodayListController::captureOnly(int row)
{
    // Capture only does not open the record, so the opener is not asked.
    moveMarks(row, true, false, false);
    Search();
    refreshTargets();
}

void TodayListController::noCaptureNoWrite(int row)
{
    const QString csid = m_model.csid(row);
    // The shown record is saved first through the signal, which setOpener wires to the lifecycle.
    // Then the row's marks and the whole room's marks are cleared, each failure warned on its own,
    // and here the targets are refreshed before the search.
    Q_EMIT saveShownRecordRequested();
    m_marks.setRoomName(m_station.roomName());
    if (!csid.isEmpty()) {
        Result<int> cleared = m_marks.ClearMarks(csid);
        // The Result is turned into a Status so report can be reused; the cleared count itself is
        // not used.
        report(cleared ? Status() : Status(cleared.error()), listTitle);
    }
    Result<int> room = m_marks.clearRoom();
    report(room ? Status() : Status(room.error()), listTitle);
    refreshTargets();
    Search();
}

void TodayListController::captureInto(int row)
{
    // Only announces the capture; no mark moves and no search follows.
    const QString csid = m_model.csid(row);
    if (!csid.isEmpty())
        Q_EMIT captureIntoRequested(csid);
}

Status TodayListController::exportTo(const QString &path)
{
    // The permission check is the caller's; the export reads every row of the model.
    return TodayListExport::writeXlsx(m_model, path);
}

void TodayListController::refreshTargets()
{
    m_marks.setRoomName(m_station.roomName());
    Result<TcurrentCapPatientInfo> capture = m_marks.ReadCaptureTarget();
    Result<TcurrentWritePatientINfo> writing = m_marks.ReadWritingTarget();
    // A failed capture read returns before anything is stored or announced, so both targets keep
    // their old values. A failed writing read is only logged, and the capture target is still
    // announced.
    if (!capture) {
        m_station.log().error(listTitle, capture.error().logText());
        return;
    }
    m_captureTarget = capture.value();
    if (writing)
        m_writingTarget = writing.value();
    else
        m_station.log().error(listTitle, writing.error().logText());
    Q_EMIT captureTargetChanged(m_captureTarget);
}

void TodayListController::setOpener(RecordOpener *opener)
{
    // A null opener clears the function, so moveMarks goes back to announcing only.
    if (!opener) {
        m_opener = {};
        return;
    }
    // The raw pointer is captured by both lambdas, so the opener must outlive this controller.
    m_opener = [opener](qlonglong id, const QString &csid) { return opener->openRecord(id, csid); };
    connect(this, &TodayListController::saveShownRecordRequested, this, [opener] { opener->saveShownRecord(); });
}

} // namespace sd
