#pragma once

#include "core/Result.h"
#include "records/RecordRepository.h"
#include "search/RecordSearchCriteria.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

namespace sd {

class DbConnection;

// One column of the result grid: field of `patient` and title.
struct SearchColumn
{
    const char *field;
    const char *title;
};

// The grid's columns as the search loads them, in grid order: the hidden record id
// first, then the fourteen shown columns.
const QList<SearchColumn> &searchColumns();
// Index of field in searchColumns() (without case), -1 when none.
int searchColumnIndex(const QString &field);

// The text page and image folder of one found record, read when its row is clicked.
struct SearchPreview
{
    qlonglong id = 0;
    QString csid;
    QString name;
    QString sex;
    QString age;
    QString ageUnit;
    QString patientSource;
    QString outpatientNumber;
    QString inpatientNumber;
    QString bed;
    QString department;
    QString requestingDoctor;
    QString examinedParts;
    QString deviceModel;
    QString imagePath;
    QString recordPath;
    QString findings;   // jinchasuojian
    QString conclusion; // jianchajielun
    QString risPatientId;
    QString hisNumber;  // PatientHISnum
    bool exists = false;

    // The text page: the summary lines, a rule, the findings and the conclusion.
    QString pageText() const;
};

// Why a record was not deleted.
enum class SearchDeleteOutcome { Deleted, Missing, Shown, Locked, Marked };

// The SQL of the record search on the main connection: the page of found rows (the grid's
// columns only), their count, their fee total, one row's preview, the delete with its
// queue entry, opening's claim of the writing mark and the lifting of the edit limit.
// Every value is bound. GUI thread.
class RecordSearchRepository
{
public:
    // inspectionFolder: where the statements are written before they run ("sql");
    // empty writes nothing.
    RecordSearchRepository(DbConnection &main, QString inspectionFolder = {});

    DbConnection &connection() { return m_main; }

    Result<qlonglong> count(const RecordSearchCondition &condition);
    // rows of the page [offset, offset + limit) in the order: orderField (a grid column,
    // "id" when empty or unknown) ascending or not, then id.
    Result<QList<QVector<QVariant>>> page(const RecordSearchCondition &condition, const QString &orderField, bool ascending,
                                         int offset, int limit);
    // Every column of the found rows in that order, as the list template reads them.
    Result<QList<QVariantMap>> listRows(const RecordSearchCondition &condition, const QString &orderField, bool ascending);
    // The SELECT of the found rows in that order, without a window (the list print).
    QString pageStatement(const RecordSearchCondition &condition, const QString &orderField, bool ascending) const;
    // The SELECT of page(): the window's ids are chosen first (an index holding the
    // condition's columns answers that without reading the rows), then only their rows
    // are read. Placeholders :pageRows and :pageOffset besides the condition's.
    QString windowStatement(const RecordSearchCondition &condition, const QString &orderField, bool ascending) const;
    // The sum of `money` of the found rows, as the fee label shows it ("150", "12.5",
    // "0" for none).
    Result<QString> feeTotal(const RecordSearchCondition &condition);
    static QString feeText(const QVariant &sum);

    Result<SearchPreview> preview(qlonglong id);

    // Deletes record id and the queue entry that names it, in one transaction. Refused
    // (nothing changes) when it is shownId, locked by a user other than owner, or holds
    // a room's capture or writing mark.
    Result<SearchDeleteOutcome> deleteRecord(qlonglong id, qlonglong shownId, const LockOwner &owner);

    // Opening: stamps the record for room and takes its writing mark in one conditional
    // UPDATE that only succeeds while no room marks it. False when a mark came first
    // (or the row is gone).
    Result<bool> claimForOpening(qlonglong id, const QString &room, const QDateTime &now);
    // Gives up the claim when the main window kept its record after all.
    Status releaseClaim(qlonglong id);

private:
    void inspect(const SqlStatement &statement, const QString &file) const;

    DbConnection &m_main;
    QString m_inspectionFolder;
};

} // namespace sd
