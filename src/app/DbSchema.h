#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

class DbConnection;

// The examination database's schema, one definition for both back ends: the station's
// tables, the user view `vusermanger`, stand-ins for the hospital-side views, indexes
// for what statements select by, and a version table for later migrations.
namespace DbSchema {

// 2: indexes of the quick-search columns.
// 3: background entries (tmpcap) get their room, creation time and unique key.
// 4: the measurement items `测量` as clClass, item, clValue, xh (older rows moved over).
// 5: the registration stand-in `vDengJi` gets the columns the registration list reads
//    (examination item, ward, visit card, requesting doctor, address, insurance number,
//    patient source, HIS number, scanned-form mark, id).
// 6: the stand-in `v_patient_ItemStatus` gives sex and age (the confirmation view).
// 7: the category, method and route lists (JC_Class, jc_method, jc_TuJing); the
//    request items (Inteface_item) get their combined request, order and fee, and
//    v_SQD_Items becomes a view over them.
// 8: the dictionary `ExFieldItemLst` gets ExFieldItemName (the viewers' look-up statements).
// 9: the HIS interface tables get the columns the request-form panel reads
//    (interface_patient's patient values; Interface_study's exam name, date, state,
//    department, doctor, diagnosis, symptoms, fee and gid; Inteface_item's fee, date,
//    department and doctor; Interface_Free's form id), and the stand-in `v_ScanSQD`
//    becomes a view of each examination's latest scanned form.
// 10: queue entries (Queue_ZiDuiLie) get their assigned room and the patient values the
//     arrival copies; queue_duiLieingView shows the assigned room and the holder apart.
// 11: the record search's index: the station, report date, follow-up, print state and name
//     of its always-present clauses, so that its count and first page over a date range
//     read the index instead of every row of the range.
constexpr int currentVersion = 11;

struct Report
{
    int versionBefore = 0; // 0: no schema yet
    int versionAfter = 0;
    QStringList created; // objects created ("table patient", "index ux_patient_csid" ...)
    // What could not be made and why, for the administrator (duplicate user numbers).
    QStringList warnings;
    int demoRowsAdded = 0;
};

// Creates every missing object in one transaction and records the version; an
// up-to-date database is left as it is. User numbers (csdoctor.工号) are made unique
// (ux_csdoctor_number) as soon as the table holds no duplicates; until then the
// duplicates are listed in the report's warnings and the plain index stays. demo adds the demo dictionary rows (each only
// when missing) and `ServerImagePath` rows whose roots lie under demoFolder.
Result<Report> create(DbConnection &connection, bool demo = false, const QString &demoFolder = {});

// The schema version stored in the database (0 when there is none).
Result<int> version(DbConnection &connection);

// Every table, view and index of the database as "kind name" (name in lower case),
// sorted: to compare databases and to check that a run changed nothing.
Result<QStringList> objects(DbConnection &connection);

// Names of the tables and views (as defined, mixed case) for documentation and tests.
QStringList tableNames();
QStringList viewNames();
// Columns of one table or view as defined (mixed case).
QStringList columnNames(const QString &table);
// The width of a text column (n of its type, in characters); 0 for a column that is not
// bounded text or not defined.
int textWidth(const QString &table, const QString &column);

} // namespace DbSchema

} // namespace sd
