#pragma once

#include "core/Result.h"

#include <QString>

namespace sd {

class DbConnection;

// The stored procedures the station calls, as C++ functions on the main connection,
// each one transaction, named after the procedure.
namespace DbProcedures {

// Clears the capture and writing marks (capReportstatus, WeriteReportStatus) of every
// record of room; returns how many records had a mark.
Result<int> sp_cleareCapAndWriteStatus(DbConnection &connection, const QString &roomName);

} // namespace DbProcedures

} // namespace sd
