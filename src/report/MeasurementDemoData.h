#pragma once

#include "core/Result.h"

#include <QList>
#include <QString>

namespace sd {

class DbConnection;
class TSystemParams;

// Measurement items for a demonstration station: the groups 心脏, 产科 and 肝胆 of
// table `测量`, the first two matching the demonstration grid templates 心脏.tab and
// 产科.tab.
class MeasurementDemoData
{
public:
    struct Item
    {
        QString group;
        QString name;   // a unit in braces, as stored
        QString values; // usual values separated by ";"
    };

    static QList<Item> items();
    // Adds the items of every demonstration group the table does not hold yet, in their
    // order; returns the number of rows added (0 when run again).
    static Result<int> install(DbConnection &connection);
    // The demonstration station shows the right-hand tab "测量" (settings saved).
    static Status showTab(TSystemParams &settings);
};

} // namespace sd
