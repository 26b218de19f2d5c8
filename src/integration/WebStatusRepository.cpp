/*
 * Turns the rows of the view v_patient_ItemStatus for one examination number into WebStatusFields,
 * one entry per row, optionally narrowed to a single item id. sourceCode turns each row's patient
 * source into the one-letter code that each entry carries.
 */
#include "integration/WebStatusRepository.h"

#include "app/SqlStatement.h"

namespace sd {

QString WebStatusRepository::sourceCode(const QString &patientSource)
{
    const QString source = patientSource.trimmed();
    // The text is trimmed first, so spaces around the view's value do not change the code; an
    // empty or unknown source gives "M".
    if (source == QStringLiteral("住院") || source == QStringLiteral("体检"))
        return QStringLiteral("Z");
    return QStringLiteral("M");
}

WebStatusRepository::WebStatusRepository(DbConnection &connection)
    : m_connection(connection)
{
}

Result<QList<WebStatusFields>> WebStatusRepository::itemStatus(const QString &examinationNumber, const QString &status,
                                                               const QString &itemId)
{
    QString sql = QStringLiteral("SELECT Ris_PatientId, patientsource, deptcode, DocGH, iDBName, itemid, studyid "
                                 "FROM v_patient_ItemStatus WHERE accnu = :accnu");
    // The item condition and its binding are added under the same test, so the statement never
    // keeps an unbound :itemid.
    if (!itemId.isEmpty())
        sql += QStringLiteral(" AND itemid = :itemid");
    SqlStatement select(m_connection, QStringLiteral("patientItemStatus"), sql);
    select.bindText(QStringLiteral("accnu"), examinationNumber);
    if (!itemId.isEmpty())
        select.bindText(QStringLiteral("itemid"), itemId);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QList<WebStatusFields> rows;
    // An examination with no rows gives an empty list, not an error.
    while (select.next()) {
        WebStatusFields fields;
        fields.sourceCode = sourceCode(select.text(QStringLiteral("patientsource")));
        fields.patientId = select.text(QStringLiteral("Ris_PatientId"));
        fields.formId = select.text(QStringLiteral("studyid"));
        fields.itemId = select.text(QStringLiteral("itemid"));
        // status and examinationNumber come from the caller, not the row, and are the same in
        // every entry.
        fields.status = status;
        fields.departmentCode = select.text(QStringLiteral("deptcode"));
        fields.staffNumber = select.text(QStringLiteral("DocGH"));
        fields.examinationNumber = examinationNumber;
        fields.databaseName = select.text(QStringLiteral("iDBName"));
        rows.append(fields);
    }
    return rows;
}

} // namespace sd
