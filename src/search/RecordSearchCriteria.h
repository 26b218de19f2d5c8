#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QMetaType>
#include <QVariant>

#include <optional>

namespace sd {

// What the search window asks for. A criterion takes part when it holds a value (its
// box is ticked); the station, the follow-up flag and the print state always take part.
struct RecordSearchCriteria
{
    enum class PrintState { All, Printed, NotPrinted };

    std::optional<QString> patientId;        // Ris_PatientId =
    std::optional<QString> csid;             // csid =
    std::optional<QString> name;             // name contains
    std::optional<QString> sex;              // sex =
    std::optional<QPair<int, int>> ageRange; // age from..to, as numbers
    std::optional<QString> department;       // songjianpart = (exact)
    std::optional<QString> patientSource;    // patientsource =
    std::optional<QString> bed;              // bednum =
    std::optional<QString> inpatientNumber;  // zhuyuannum =
    std::optional<QString> birthPermit;      // ZhunShengZhengNo =
    std::optional<QString> checkupNumber;    // tiJianNum =
    std::optional<QString> address;          // dizhi contains
    std::optional<QString> requestingDoctor; // shenqingdoc contains
    std::optional<QString> examiningDoctor;  // jianchadoc contains
    std::optional<QString> reportingDoctor;  // baogaodoc contains
    std::optional<QString> consultingDoctor; // HuiZhenDoc contains
    // The station picker's text: one station's name, or allStations for stationSet.
    QString station;
    QStringList stationSet;                   // the names of "Room_filterString"
    std::optional<QString> examinedParts;     // jianchapart contains
    std::optional<QString> clinicalDiagnosis; // linchuanzhenduan contains
    std::optional<QString> conclusion;        // jianchajielun contains any of its words
    std::optional<bool> formScanned;          // SQDScaned
    std::optional<QPair<QDateTime, QDateTime>> reportDates; // baogaoriqi from..to, inclusive
    bool followUp = false;                    // BSuiFang
    PrintState printState = PrintState::All;  // ReportState
    std::optional<QString> positive;          // yinyangxing =

    bool orRelation = false; // "或者": the user's criteria are joined by OR
    bool ascending = false;  // "升序"

    static const QString &allStations();
    // "Room_filterString": names separated by commas or blanks, empty ones dropped,
    // each once.
    static QStringList splitStations(const QString &filter);
};

// The condition of a search with its bound values. where is never empty (the
// follow-up clause always takes part).
struct RecordSearchCondition
{
    QString where;
    QList<QPair<QString, QVariant>> values;
};

// Builds the condition from criteria. Every value is bound; user text in LIKE patterns
// is escaped; dates are bound as "yyyy-MM-dd HH:mm:ss" text; ages compare as numbers
// where the stored age is all digits (others never match a range). Under "或者" the
// user's criteria are one parenthesised group, ANDed with the station, follow-up and
// print-state clauses. "所有站点" with an empty station list restricts nothing.
// Refused (InvalidArgument, its detail the message the user sees) when the station is empty or
// the patient id or number criterion is ticked without a value.
class SqlDialect;
Result<RecordSearchCondition> buildSearchCondition(const RecordSearchCriteria &criteria, const SqlDialect &dialect);

// The conclusion's words: split at blanks (also full-width ones), empty ones dropped.
QStringList conclusionWords(const QString &text);

} // namespace sd

Q_DECLARE_METATYPE(sd::RecordSearchCriteria)
