#pragma once

#include "core/Money.h"
#include "core/Result.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace sd {

class DbConnection;

// One patient of the HIS interface table `interface_patient`, in the panel's key order.
struct InterfacePatient
{
    QString patientId;   // Patientid
    QString name;        // pname
    QString sex;         // psex
    QString birthday;    // Pbirthday, as the database gives it ("yyyy-MM-dd HH:mm:ss")
    QString number;      // mzh
    QString source;      // psouce
    QString visitCard;   // jzkh
    QString idCard;      // idcard
    QString insurance;   // ybkh
    QString otherId;     // otherid
    QString address;     // address
    QString phone;       // phone
    QString gid;         // gid

    // The panel's rows: "PatientID", "姓名", ... "gid" with their values.
    QList<QPair<QString, QString>> keyValues() const;
    // The keys alone, in order (all thirteen are shown, empty, before a load).
    static QStringList keys();
};

// One request form of `Interface_study`.
struct RequestForm
{
    QString studyId;        // Studyid: the form id
    QString patientId;      // patientid
    QString gid;            // gid: the patient's request-form id
    QString examName;       // stuname
    QString accnu;          // the examination number bound to the form ("" unbound)
    QString date;           // sdate
    QString status;         // status
    QString department;     // clideptname
    QString doctor;         // CliSQdoctor
    QString diagnosis;      // Clilinchuanzhenduan
    QString symptoms;       // linchuanzhengzhuang
    QString fee;            // FeeMoney, as text
};

// One item of a form (`Inteface_item`).
struct RequestItem
{
    QString itemId;     // itemid
    QString itemName;   // itemname
    QString fee;        // itemfree, as text
    QString accnu;      // the examination number bound to the item ("" unbound)
    QString date;       // sqdate
    QString department; // sqdept
    QString doctor;     // sqdoctor
    QString studyId;    // Studyid
    QString invoice;    // fph
};

// One fee line of `Interface_Free`.
struct FeeLine
{
    QString id;    // freeitemid
    QString name;  // freeitemname
    Money money;   // freemoney
};

struct FeeDetail
{
    QList<FeeLine> lines;
    Money total; // the "合计:" line
};

// How a binding ended: done, refused because the form (item) is now another
// examination's (holder says whose), or the form (item) is gone.
struct BindOutcome
{
    enum Kind { Bound, HeldByOther, Missing };
    Kind kind = Bound;
    QString holder;
};

// The HIS interface tables as the request-form panel reads them, and the binding columns
// it writes. Every value is bound. A binding is a conditional UPDATE judged by its row
// count: it takes a form only from the examination the caller saw (empty: unbound), so
// two stations binding the same form at once cannot both win. With sqlFolder the list
// statements are written there first for inspection ("interface_查询申请单.sql",
// "申请单费用明细.sql"). The connection is observed, not owned. GUI thread.
class RequestFormRepository
{
public:
    explicit RequestFormRepository(DbConnection &connection, QString sqlFolder = {});

    // The patient whose gid or Patientid is id (nullopt when none; a blank id finds none).
    Result<std::optional<InterfacePatient>> patient(const QString &id);
    // The forms of patientId together with the form whose gid is formGid (either may be
    // blank; both blank give none).
    Result<QList<RequestForm>> forms(const QString &patientId, const QString &formGid);
    // One form by its id, when it belongs to patientId (a blank patientId does not narrow).
    Result<std::optional<RequestForm>> form(const QString &studyId, const QString &patientId = {});
    // The items of form studyId, or only item itemId of it.
    Result<QList<RequestItem>> items(const QString &studyId, const QString &itemId = {});
    // The fee lines of form studyId; with itemId and/or invoice those of that item only
    // (its own id or its invoice number: "studyid=X and (itemid=Y or itemid=FPH)").
    Result<FeeDetail> feeDetail(const QString &studyId, const QString &itemId = {}, const QString &invoice = {});

    // The examination number the form (item) is bound to now; nullopt when it is gone.
    Result<std::optional<QString>> formBinding(const QString &studyId);
    Result<std::optional<QString>> itemBinding(const QString &studyId, const QString &itemId);
    // The form (item) passes from the examination fromAccnu ("" unbound) to toAccnu ("" to
    // unbind), only if it is still fromAccnu's.
    Result<BindOutcome> bindForm(const QString &studyId, const QString &fromAccnu, const QString &toAccnu);
    Result<BindOutcome> bindItem(const QString &studyId, const QString &itemId, const QString &fromAccnu,
                                 const QString &toAccnu);

private:
    Status checkOpen() const;
    Result<BindOutcome> judge(int changed, const Result<std::optional<QString>> &now, const QString &toAccnu) const;

    DbConnection &m_connection;
    QString m_sqlFolder;
};

} // namespace sd
