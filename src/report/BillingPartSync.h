#pragma once

#include "core/Result.h"

#include <functional>

namespace sd {

class BillingItemSource;
class PartCatalogue;

// What one synchronisation of the part list with the billing items did.
struct BillingSyncReport
{
    int total = 0;    // billing items read
    int updated = 0;  // parts with the item's code that took its name and fee
    int inserted = 0; // parts made for items without one
    int skipped = 0;  // items without a name (no row in the item table)
    bool cancelled = false;
};

// "同步InterFace_itemFee表中的项目到ReportHelper脏器列表1中去": every billing item of
// source becomes the part with its code in the part list (name and fee updated, or a
// part inserted). Items without a name are skipped rather than making nameless parts.
// progress(done, total) is called before each item and after the last; returning false
// stops after the items done so far (each item is its own change). A failure stops and
// is returned; the parts changed before it stay changed. GUI thread.
class BillingPartSync
{
public:
    using Progress = std::function<bool(int done, int total)>;
    static Result<BillingSyncReport> run(BillingItemSource &source, PartCatalogue &catalogue, const Progress &progress = {});
};

} // namespace sd
