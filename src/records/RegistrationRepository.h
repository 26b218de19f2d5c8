#pragma once

#include "core/Result.h"
#include "records/RecordRepository.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace sd {

class DbConnection;

// One registration of the desk's list (`vDengJi`) as the registration window reads it.
struct RegistrationRow
{
    qlonglong id = 0;
    QString accnu;
    QString brxm;
    QString sex;
    QString age;
    QString ageUnit;
    QString sqItem;      // SQ_item: the requested examination item
    QString sqItemCode;  // SQ_itemDM: the HIS item id
    QString patientId;   // PatientID
    QString bingQu;
    QString bedHao;
    QString idCardNo;    // idcardno: the visit-card number
    QString sqKeshi;
    QString sqDoctor;
    QString lczd;
    QString phone;
    QString address;
    QString ybkh;        // social-insurance number
    QString patientFrom;
    QString fullHisNo;
    QString menZhenHao;
    QString zhuYuanHao;
    QString ksmc;
    QString sqdImg;      // the scanned form, relative to vSqdPath.tValue
    QDateTime djDate;
    int jcState = 0;     // 0 registered, 1 booked, 2 examined (NULL reads 0)
    bool sqdScanned = false; // SqdScaned; NULL counts as false
};

// The search of "登记列表". An empty text, "不限" and state -1 add no condition. The age
// unit narrows only together with an age (a unit alone would hide every patient
// registered with another unit).
struct RegistrationFilter
{
    static QString any() { return QStringLiteral("不限"); }
    QString department; // ksmc
    QDate from;
    QDate to;
    QString name;       // contained in brxm
    QString sex;
    QString age;
    QString ageUnit;
    QString outPatientNumber; // MenZhenHao
    QString inPatientNumber;  // ZhuYuanHao
    int state = -1;           // jcState
};

// The search of "快速列表" over earlier examinations (`patient`). Empty texts and the
// room "所有" add no condition.
struct QuickListFilter
{
    static QString allRooms() { return QStringLiteral("所有"); }
    QDate from;
    QDate to;
    QString name;
    QString sex;
    QString age;
    QString room;
};

// The SQL of the registration windows on the main connection: the registration desk's
// list `vDengJi` and its request-form folder `vSqdPath`, and earlier examinations for
// the quick list. Every value is bound; each list statement is written to sqlFolder
// first for inspection. GUI thread.
class RegistrationRepository
{
public:
    RegistrationRepository(DbConnection &connection, QString sqlFolder);

    // "不限" is not included: the departments (ksmc) of day's ultrasound registrations.
    Result<QStringList> departmentsOf(const QDate &day);
    // "查询": ultrasound registrations of filter, by registration time ("登记组合查询.sql").
    Result<QList<RegistrationRow>> search(const RegistrationFilter &filter);
    // "SelectID": the registration id.
    Result<QList<RegistrationRow>> byId(qlonglong id);
    // `vSqdPath.tValue`: the root of the scanned request forms; empty when none.
    Result<QString> requestFormRoot();
    // `SqdImg` of the registration accnu; DbNotFound when there is none.
    Result<QString> scannedFormOf(const QString &accnu);

    // "快速列表": the examinations of filter, newest number first.
    Result<QList<StoredRecord>> earlierRecords(const QuickListFilter &filter);

private:
    Result<QList<RegistrationRow>> rows(SqlStatement &statement);

    DbConnection &m_connection;
    QString m_sqlFolder;
};

} // namespace sd
