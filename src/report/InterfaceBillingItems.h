#pragma once

#include "app/BillingItemSource.h"

namespace sd {

class DbConnection;

// The billing items as the hospital interfaces leave them in the examination database:
// the items that carry fee rows (`Interface_Free`), their name and invoice code
// (`Inteface_item`, by item id or invoice code) and their summed fee
// (`v_tb_inteerface_item`). Every value is bound. The connection is observed, not
// owned. GUI thread.
class InterfaceBillingItems : public BillingItemSource
{
public:
    explicit InterfaceBillingItems(DbConnection &connection);

    Result<QStringList> billingItemIds() override;
    Result<BillingItem> billingItem(const QString &itemId) override;

private:
    DbConnection &m_connection;
};

} // namespace sd
