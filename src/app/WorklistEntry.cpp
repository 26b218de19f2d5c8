/*
 * Lists an entry's text fields by column name, refuses entries whose values exceed the
 * `ExamsScheduled` column widths, and reduces free-form sex text to the worklist's one-letter
 * code.
 */
#include "app/WorklistEntry.h"

#include "app/DbSchema.h"

namespace sd {

QList<QPair<QString, QString>> worklistTexts(const WorklistEntry &entry)
{
    return {
        {QStringLiteral("AccessionNumber"), entry.AccessionNumber},
        {QStringLiteral("PatientID"), entry.PatientID},
        {QStringLiteral("Surname"), entry.Surname},
        {QStringLiteral("Forename"), entry.Forename},
        {QStringLiteral("Sex"), entry.Sex},
        {QStringLiteral("DateOfBirth"), entry.DateOfBirth},
        {QStringLiteral("ReferringPhysician"), entry.ReferringPhysician},
        {QStringLiteral("PerformingPhysician"), entry.PerformingPhysician},
        {QStringLiteral("Modality"), entry.Modality},
        {QStringLiteral("ExamRoom"), entry.ExamRoom},
        {QStringLiteral("StudyUID"), entry.StudyUID},
        {QStringLiteral("AE_Title"), entry.AE_Title},
    };
}

Status checkWorklistWidths(const WorklistEntry &entry, const QString &what)
{
    // The pairs come from worklistTexts, so a text field missing there is never width-checked;
    // each name must match the column name DbSchema knows.
    for (const auto &[column, value] : worklistTexts(entry)) {
        const int width = DbSchema::textWidth(QStringLiteral("ExamsScheduled"), column);
        // A width of 0 or less counts as no known limit and skips the check. The first too-long
        // value ends the loop: with width 16 and 17 characters, the error reads "what: column
        // longer than 16 characters".
        if (width > 0 && value.size() > width)
            return makeError(ErrorCode::InvalidArgument,
                             QStringLiteral("%1: %2 longer than %3 characters").arg(what, column).arg(width));
    }
    return {};
}

QString worklistSex(const QString &sex)
{
    // Trimming and upper-casing first makes " m " match "M"; anything unmatched, empty included,
    // falls through to "O".
    const QString value = sex.trimmed().toUpper();
    if (value == QStringLiteral("男") || value == QLatin1String("M"))
        return QStringLiteral("M");
    if (value == QStringLiteral("女") || value == QLatin1String("F"))
        return QStringLiteral("F");
    return QStringLiteral("O");
}

} // namespace sd
