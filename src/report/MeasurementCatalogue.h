#pragma once

#include "core/Result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace sd {

class DbConnection;

// One measurement item of table `测量`: its group (clClass), name (item, a unit in
// braces as in "左室内径{mm}"), usual values (clValue, separated by ";") and order
// number within the group (xh, from 1).
struct MeasurementItem
{
    int id = 0;
    QString group;
    QString name;
    QString values; // as stored
    int order = 0;

    // The pick list: clValue split at ";", blanks around each value trimmed, empty
    // pieces left out.
    QStringList choices() const;
};

// The measurement items of the examination database, shared by every station of the
// department. All values are bound; groups compare without surrounding blanks (fixed-
// width columns of older databases pad them). Order changes are single transactions,
// so that two stations moving items of one group at once cannot leave two items with
// one number. The connection is observed, not owned. GUI thread.
class MeasurementCatalogue
{
public:
    explicit MeasurementCatalogue(DbConnection &connection);

    // The distinct non-empty groups, trimmed, in code-point order.
    Result<QStringList> groups();
    // The group's items ordered by xh (then id).
    Result<QList<MeasurementItem>> items(const QString &group);
    // Appends an item at the end of its group (xh = the group's row count + 1); returns
    // its id. Refused (CatalogueRefused) without a group or with an empty name.
    Result<int> add(const QString &group, const QString &name, const QString &values);
    // Writes name and values of the row id; false when another station removed it.
    Result<bool> update(int id, const QString &name, const QString &values);
    // False when the row was already gone.
    Result<bool> remove(int id);
    // Swaps the order numbers of two rows in one transaction; false (nothing changed)
    // when either row is gone.
    Result<bool> swapOrder(int firstId, int secondId);
    // Numbers the group's rows 1, 2, 3 ... in their present order, in one transaction.
    Status renumber(const QString &group);

private:
    Status checkOpen() const;

    DbConnection &m_connection;
};

// The measurement line of "确定": for each (item name, value) pair whose value, trimmed,
// is not empty, the piece "name:value", or for a name with a unit in braces
// "左室内径{mm}" the text before "{" + ":" + value + the unit + the text after "}";
// pieces are separated by five spaces. The result is one line: the old memo text with
// every line break removed and trimmed, then the new pieces. A new batch is separated
// from the old text by five spaces as well (a batch glued to the last value would read
// "45mm右室内径"); with no values the old text is returned (line breaks removed).
QString appendMeasurementLine(const QString &memo, const QList<QPair<QString, QString>> &values);

} // namespace sd
