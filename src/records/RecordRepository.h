#pragma once

#include "core/Result.h"
#include "records/PatientRecord.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace sd {

class DbConnection;
class SqlStatement;

// The user who takes, holds and releases record locks: name (DOCuser, what other
// stations show) and number (DOCuserGH), so that two users who share a name do not
// share a lock.
struct LockOwner
{
    QString name;
    QString number;
};

// A new `patient` row as creation inserts it.
struct NewRecordRow
{
    QString csid;
    QString name = QStringLiteral("未命名");
    QString roomName;
    QString imagepath;   // stored sub-path
    QString recordPath;  // stored video sub-path
    QDateTime baogaoriqi;
    QString jianchadoc;
    QString baogaodoc;
    QString shebeixinghao;
    bool doubleCheck = true;
    // Taken in the insert itself (nobody else can hold a row that does not exist yet).
    std::optional<LockOwner> lockedBy;
};

// One `patient` row as opening reads it.
struct StoredRecord
{
    qlonglong id = 0;
    PatientRecord form;
    ReportTexts texts;
    QString imagepath;
    QString recordPath;
    QString workRoomName;
    bool reportState = false;
    bool sqdScanned = false;
    bool lock = false;
    QString docUser;
    QString docUserNumber;
    QString measurementTemplate; // CEGridFileName_mod
    QString measurementRtf;      // CeLiang_Rtf
    QString measurementText;     // CeLiang_txt
    QString measurementGrid;     // CeLiangGrid
    QString reportFormat;        // rep_format, as stored (checked before use)
    QString menzhennum;
    QString zhuyuannum;
    QString tiJianNum;
    bool patientHisNumberNull = true;
    bool hisItemIdNull = true;
};

// Who holds a record's lock, as stored.
struct LockState
{
    bool exists = false;
    bool locked = false;
    QString holderName;
    QString holderNumber;
};

// Whether a record's report is out and who saved it last (`DocGH`, the user number).
struct ReportMark
{
    bool exists = false;
    bool reported = false;
    QString savedByNumber;
};

// A record of a room that the clean-up at exit may delete.
struct EmptyRecordCandidate
{
    qlonglong id = 0;
    QString csid;
    QString imagepath;
    bool hasReportText = false;
    bool lockedByOther = false;
};

using ColumnValues = QList<QPair<QString, QVariant>>;

// The SQL of the examination record lifecycle on the main (and, for the clinical
// diagnosis list, the template) connection. Every value is bound; column names come
// only from this class's own tables and are checked against the schema. Locks are
// conditional UPDATEs judged by their affected-row count. GUI thread.
class RecordRepository
{
public:
    explicit RecordRepository(DbConnection &main, DbConnection *templates = nullptr);

    // Inserts a row in one transaction; returns its id. A clashing csid is
    // DbDuplicateKey (the number is drawn again).
    Result<qlonglong> insertRecord(const NewRecordRow &row, const QDateTime &now);
    // One examination row as registration and the record search insert it (no lock,
    // fee 0, not printed: DoubleCheck 1), in one transaction; returns its id. A clashing
    // number is DbDuplicateKey.
    Result<qlonglong> InsertPatient(const QString &csid, const QString &name, const QString &sex, const QString &age,
                                    const QString &ageUnit, const QString &imagePath, const QString &roomName,
                                    const QDateTime &reportDate, const QString &examiningDoctor,
                                    const QString &reportingDoctor, const QString &deviceModel);
    // The lock message of csid when a room's capture or writing mark is on it; empty
    // when it is free or there is no such row.
    Result<QString> GetLockInfo(const QString &csid);
    Result<StoredRecord> load(qlonglong id);
    // One row of `SELECT * FROM patient ...` as opening reads it (the lists that copy an
    // earlier record read theirs with it).
    static StoredRecord readRow(const SqlStatement &select);
    // DbNotFound when there is no such row.
    Result<qlonglong> idForCsid(const QString &csid);
    // The stored image sub-path (`imagepath`, trimmed) of csid; DbNotFound when there
    // is no such row.
    Result<QString> imagePathOf(const QString &csid);

    Result<LockState> lockState(qlonglong id);
    // True when owner holds the lock afterwards: taken when the row is unlocked or
    // already owner's, in one statement; false when another user holds it.
    Result<bool> takeLock(qlonglong id, const LockOwner &owner);
    // Releases owner's lock; a lock held by another user is left alone.
    Status releaseLock(qlonglong id, const LockOwner &owner);
    static bool heldByOther(const LockState &state, const LockOwner &owner);
    // Switching the user: the record is given to newUser (DOCuser and DOCuserGH) and its
    // lock is cleared, unless a user other than previous holds it. False when nothing
    // was written (no such row, or locked by another user).
    Result<bool> handOver(qlonglong id, const LockOwner &previous, const LockOwner &newUser);
    // `reportstate` and `DocGH` of the record (exists false when there is no such row).
    Result<ReportMark> reportMark(qlonglong id);

    // True when a record other than id has csid.
    Result<bool> csidUsedElsewhere(const QString &csid, qlonglong id);

    // UPDATE patient SET <columns> WHERE id and the row is not locked by another user.
    // False (nothing written) when the row is missing or locked by another user. Setting
    // `LastEditRoom` to another room clears the record's capture and writing marks in
    // the same statement.
    Result<bool> updateColumns(qlonglong id, const LockOwner &owner, const ColumnValues &columns);
    // Columns of patient as the schema defines them (matching is without case).
    static bool isPatientColumn(const QString &column);

    // Deletes a record unless another user holds its lock; false when nothing deleted.
    Result<bool> deleteRecord(qlonglong id, const LockOwner &owner);

    // The records of room that the empty-record clean-up selects (placeholder or empty
    // name, no examination date).
    Result<QList<EmptyRecordCandidate>> emptyRecordCandidates(const QString &room, const LockOwner &owner);
    // Deletes id when it is still empty of report text and not locked by another user.
    Result<bool> deleteIfStillEmpty(qlonglong id, const LockOwner &owner);

    // `shenqingdoc`: adds (department, doctor) when no row holds both.
    Status rememberRequestingDoctor(const QString &department, const QString &doctor);
    // `临床诊断` of the template database: adds text when no row holds it.
    Status rememberClinicalDiagnosis(const QString &text);

    // Pick lists: distinct non-empty values of one column in first-seen order.
    Result<QStringList> clinicalDiagnoses();
    Result<QStringList> auxiliaryDiagnoses();
    Result<QStringList> deviceModels();
    Result<QStringList> userNames();
    Result<QStringList> departments();
    Result<QStringList> requestingDoctors(const QString &department);

private:
    Result<QStringList> list(DbConnection &connection, const QString &name, const QString &sql,
                             const QString &column, const ColumnValues &values = {});

    DbConnection &m_main;
    DbConnection *m_templates;
};

} // namespace sd
