#pragma once

#include "core/Result.h"

#include <QString>
#include <QVariantMap>

namespace sd {

class DbConnection;

// The SQL of report printing on the main connection: the record row the report shows,
// the print count and the report state columns, the preview's positive flag and extra
// fields. Every value is bound. GUI thread.
class ReportStateRepository
{
public:
    explicit ReportStateRepository(DbConnection &main) : m_main(main) {}

    // The record's row (every column of patient) for the data set "db";
    // ReportRecordMissing when there is no such row.
    Result<QVariantMap> recordRow(qlonglong id);
    // The name its statement runs under.
    static const QString &recordRowStatement();

    // PrintedCount of the record numbered csid; NULL and a missing row count as 0.
    Result<int> printedCount(const QString &csid);
    // The print count raised by one (sp_PrintCountAutoInc).
    Status increasePrintCount(const QString &csid);

    // "MarkReportPrinted": ReportState=1, State=0, DoubleCheck=0, the interface flags and
    // the room marks cleared, in one statement. Does nothing while the main connection is
    // not open.
    Status MarkReportPrinted(qlonglong id);

    // yinyangxing of the record numbered csid.
    Status setPositiveFlag(const QString &csid, const QString &value);
    // ExFieldBit0 (index 0) or ExFieldBit1 (index 1) of the record numbered csid.
    Status setExtraField(const QString &csid, int index, bool value);

private:
    DbConnection &m_main;
};

} // namespace sd
