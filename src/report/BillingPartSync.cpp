/*
 * Copies every billing item of source into the part catalogue by its id, one upsert per item,
 * counting in the report what each item did.
 */
#include "report/BillingPartSync.h"

#include "app/BillingItemSource.h"
#include "report/PartCatalogue.h"

namespace sd {

Result<BillingSyncReport> BillingPartSync::run(BillingItemSource &source, PartCatalogue &catalogue, const Progress &progress)
{
    const Result<QStringList> ids = source.billingItemIds();
    if (!ids)
        return ids.error();
    BillingSyncReport report;
    report.total = int(ids.value().size());
    for (int index = 0; index < report.total; ++index) {
        // A cancel returns the report with the counts so far, not an error.
        if (progress && !progress(index, report.total)) {
            report.cancelled = true;
            return report;
        }
        const QString &id = ids.value().at(index);
        const Result<BillingItem> item = source.billingItem(id);
        // The failing item's id leads the detail.
        if (!item)
            return makeError(item.error().code, id + QStringLiteral(": ") + item.error().detail);
        if (item.value().name.trimmed().isEmpty()) {
            ++report.skipped;
            continue;
        }
        const Result<bool> inserted = catalogue.upsertBillingPart(id, item.value().name, item.value().fee);
        if (!inserted)
            return makeError(inserted.error().code, id + QStringLiteral(": ") + inserted.error().detail);
        // upsertBillingPart's true counts as an insert, false as an update.
        ++(inserted.value() ? report.inserted : report.updated);
    }
    // The closing call reports completion; its answer is ignored.
    if (progress)
        (void)progress(report.total, report.total);
    return report;
}

} // namespace sd
