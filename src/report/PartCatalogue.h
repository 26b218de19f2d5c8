#pragma once

#include "core/Money.h"
#include "core/Result.h"
#include "report/ExamPartSelection.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sd {

class DbConnection;

// A row of `组合`: a named combination of parts (their zids) and its fee.
struct PartCombination
{
    int id = 0;
    QString name;
    QList<int> zids;
    Money fee;
};

// The three examination descriptor lists of the template database.
enum class ExamCategoryList {
    Class,  // 检查类别: JC_Class
    Method, // 检查方法: jc_method
    Route,  // 检查途径: jc_TuJing
};

// The shared part catalogue of the template database: the part list `脏器列表1`, the
// combinations of `组合` (with the row "上次组合" that keeps the last confirmed choice)
// and the category, method and route lists that the system reads through its
// procedures ("JC_Class_SelectAll", "Jc_Class_add" ...), each a table of names
// (`cname`). Every value is bound; a change to a row another station removed answers
// false. Edit rights are the caller's (B_EnableEditMod). The connection is observed,
// not owned. GUI thread.
class PartCatalogue
{
public:
    static const QString lastCombinationName; // "上次组合"

    explicit PartCatalogue(DbConnection &connection);

    // Parts in display order (then zid).
    Result<QList<ExamPart>> parts();
    // The distinct non-empty classes, trimmed, sorted.
    Result<QStringList> classes();
    // The names of the class's parts in display order.
    Result<QStringList> partNamesOfClass(const QString &className);

    // Parts by name (the part dialog's tab "修改部位"): false when the name is taken
    // (add, rename) or gone (rename, remove).
    Result<bool> addPartNamed(const QString &name);
    Result<bool> renamePart(const QString &oldName, const QString &newName);
    Result<bool> removePartNamed(const QString &name);
    // The maintenance window: a whole row by zid.
    Result<int> addPart(const ExamPart &part);
    Result<bool> updatePart(const ExamPart &part);
    Result<bool> removePart(int zid);
    // The name (疾病名称) of the template whose zid is defaultMod; empty when none.
    Result<QString> templateName(const QString &defaultMod);
    // DisplayIndex = position in zids (0, 1, 2 ...), in one transaction.
    Status reorder(const QList<int> &zids);

    // Combinations, every row (the caller leaves "上次组合" out of its lists).
    Result<QList<PartCombination>> combinations();
    // False when the name exists already.
    Result<bool> addCombination(const PartCombination &combination);
    // By name; false when another station removed it.
    Result<bool> updateCombination(const PartCombination &combination);
    Result<bool> removeCombination(const QString &name);
    // The row "上次组合" takes zids and fee; made when missing.
    Status saveLastCombination(const QList<int> &zids, Money fee);

    // The billing synchronisation: the part with item code icode takes name and fee, or
    // a part is inserted; true when inserted.
    Result<bool> upsertBillingPart(const QString &icode, const QString &name, Money fee);

    // "JC_Class_SelectAll" / "jc_method_selectAll" / "jc_TuJing_selectAll".
    Result<QStringList> categoryNames(ExamCategoryList list);
    // "..._add": false when the name exists.
    Result<bool> addCategory(ExamCategoryList list, const QString &name);
    // "..._edit" renames; false when the old name is gone or the new one taken.
    Result<bool> renameCategory(ExamCategoryList list, const QString &oldName, const QString &newName);
    // "..._Delete": false when it was gone.
    Result<bool> removeCategory(ExamCategoryList list, const QString &name);

    // "1,5,7" <-> {1, 5, 7}; pieces that are no numbers are skipped.
    static QList<int> parseZids(const QString &text);
    static QString zidText(const QList<int> &zids);

private:
    Status checkOpen() const;
    Result<int> countWhere(const QString &name, const QString &sql, const QString &placeholder, const QVariant &value);

    DbConnection &m_connection;
};

} // namespace sd
