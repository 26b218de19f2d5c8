#pragma once

#include "core/Money.h"
#include "core/Result.h"

#include <QList>
#include <QString>

#include <optional>

namespace sd {

class DbConnection;

// One item of a combined request (`v_SQD_Items`): the request (study) it belongs to,
// the item's id, name and fee, whether its fee is confirmed and the examination number
// it is bound to (empty: not bound).
struct ExamItem
{
    QString studyId;
    QString itemId;
    QString itemName;
    bool feeConfirmed = false; // feetag "true"
    QString accnu;
    int displayIndex = 0;
    Money fee;
};

// An item of the examination's own request (sp_CreateSelfSqd).
struct SelfRequestItem
{
    QString itemId;
    QString itemName;
    Money fee;
};

// The examination's result row `JCResult`.
struct JcResultValues
{
    QString csid;
    QString method;    // jcMethod
    QString itemName;  // ItemName
    QString route;     // jcTuJing
    QString category;  // JCDaLei
    QString parts;     // jcBuWei
};

// The examination's items as the hospital interfaces keep them in the examination
// database: the items of a combined request, their binding to an examination number
// (`Inteface_item.accnu`), the examination's own request and its result row. Every
// value is bound; a binding changes only by a conditional update whose row count says
// whether it still held what the caller saw. The connection is observed, not owned.
// GUI thread.
class ExamItemsRepository
{
public:
    explicit ExamItemsRepository(DbConnection &connection);

    // The items of the combined request hbsqdid in display order. With sqlFolder the
    // statement is written to "取得关联组合申请单项目列表.sql" there first (a failure to
    // write is not one of the list's).
    Result<QList<ExamItem>> items(const QString &hbsqdid, const QString &sqlFolder = {});
    // The examination number the item is bound to now ("" when unbound); nullopt when
    // the item is gone.
    Result<std::optional<QString>> binding(const QString &studyId, const QString &itemId, const QString &hbsqdid);
    // Name and room of the examination numbered csid, for the question before taking an
    // item from it (both empty when it is not found).
    struct BoundExamination
    {
        QString name;
        QString room;
    };
    Result<BoundExamination> boundExamination(const QString &csid);
    // The item passes from the examination fromAccnu ("" for unbound) to toAccnu, only
    // if it is still bound to fromAccnu; false when it changed meanwhile.
    Result<bool> rebind(const QString &studyId, const QString &itemId, const QString &hbsqdid, const QString &fromAccnu,
                        const QString &toAccnu);

    // The examination's own request studyId inside the combined request hbguid holds
    // exactly items, bound to accnu: missing items are added in the given order, items
    // no longer given are removed unless their fee is confirmed; items of other
    // requests are never touched. One transaction.
    Status sp_CreateSelfSqd(const QList<SelfRequestItem> &items, const QString &studyId, const QString &hbguid,
                            const QString &accnu);

    // The result row of the examination numbered values.csid: updated when it exists,
    // else created (sp_Add_JcResult); one per record however often the parts are
    // confirmed and from whichever station. Returns its rid.
    Result<int> saveJcResult(const JcResultValues &values);
    // The result row of csid, if any.
    Result<std::optional<JcResultValues>> jcResult(const QString &csid);

private:
    Status checkOpen() const;

    DbConnection &m_connection;
};

} // namespace sd
