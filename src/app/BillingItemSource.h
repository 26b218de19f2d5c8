#pragma once

#include "core/Money.h"
#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

// One billing item of the hospital: its id, name, invoice code (fph) and total fee.
struct BillingItem
{
    QString itemId;
    QString name;
    QString invoiceCode;
    Money fee;
};

// Where the part list's synchronisation ("同步InterFace_itemFee表中的项目到ReportHelper脏器列表1中去")
// reads the hospital's billing items. The station's own implementation reads the
// interface tables of the examination database (`Interface_Free`, `Inteface_item`,
// `v_tb_inteerface_item`); a hospital-interface feature that speaks to the hospital
// directly provides its own through the feature context, and the parts feature takes
// that one when it is there. GUI thread; calls may block while they last.
class BillingItemSource
{
public:
    virtual ~BillingItemSource() = default;
    // The distinct ids of the items that carry fees.
    virtual Result<QStringList> billingItemIds() = 0;
    // Name, invoice code and summed fee of itemId (an item without a name row gives an
    // empty name: the caller skips it).
    virtual Result<BillingItem> billingItem(const QString &itemId) = 0;
};

} // namespace sd
