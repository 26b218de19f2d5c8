/*
 * Turns the search window's criteria into a SQL WHERE clause with named placeholders and their
 * bound values, and splits station and conclusion text into words. buildSearchCondition passes
 * each ticked criterion through a ConditionBuilder. The builder numbers placeholders in binding
 * order and keeps the user's clauses apart from the clauses that always apply. finish joins the
 * user clauses by AND or OR, then ANDs the always clauses after them.
 */
#include "search/RecordSearchCriteria.h"

#include "app/SqlDialect.h"

#include <QRegularExpression>

namespace sd {

// Sentinel text that buildSearchCondition compares for equality against the station picker's text.
const QString &RecordSearchCriteria::allStations()
{
    static const QString text = QStringLiteral("所有站点");
    return text;
}

QStringList RecordSearchCriteria::splitStations(const QString &filter)
{
    // Separators are ASCII commas, full-width commas and whitespace, in runs of any length.
    static const QRegularExpression separators(QStringLiteral("[,，\\s]+"));
    QStringList names;
    // Duplicates keep their first position, so "A, B，A" gives A, B.
    for (const QString &name : filter.split(separators, Qt::SkipEmptyParts)) {
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

QStringList conclusionWords(const QString &text)
{
    // Blanks include the full-width space U+3000.
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

namespace {

// Collects the clauses and their values; placeholders are numbered in order.
class ConditionBuilder
{
public:
    explicit ConditionBuilder(const SqlDialect &dialect) : m_dialect(dialect) {}

    // Names are c0, c1 and so on, numbered by how many values are already bound, so each name is
    // unique within one builder. The caller adds the leading colon.
    QString bind(const QVariant &value)
    {
        const QString name = QStringLiteral("c%1").arg(m_condition.values.size());
        m_condition.values.append({name, value});
        return name;
    }
    void equals(const QString &column, const std::optional<QString> &value)
    {
        if (value)
            user(QStringLiteral("%1 = :%2").arg(column, bind(*value)));
    }
    void contains(const QString &column, const std::optional<QString> &value)
    {
        if (value)
            user(like(column, *value));
    }
    // The text is bound as the pattern from SqlDialect::likeContains, and the dialect decides the
    // shape of the clause.
    QString like(const QString &column, const QString &text)
    {
        return m_dialect.likeCondition(column, bind(SqlDialect::likeContains(text)));
    }
    // User clauses are subject to the OR relation; always clauses are ANDed either way.
    void user(const QString &clause) { m_user.append(clause); }
    void always(const QString &clause) { m_always.append(clause); }

    // Example with orRelation: user clauses A and B plus always clauses S and F give "(A OR B) AND
    // S AND F". A single user clause gets no parentheses, and with no user clauses the where is
    // the always clauses alone.
    RecordSearchCondition finish(bool orRelation)
    {
        QStringList parts;
        if (!m_user.isEmpty()) {
            if (orRelation && m_user.size() > 1)
                parts.append(QStringLiteral("(") + m_user.join(QStringLiteral(" OR ")) + QStringLiteral(")"));
            else
                parts.append(m_user.join(QStringLiteral(" AND ")));
        }
        parts.append(m_always);
        m_condition.where = parts.join(QStringLiteral(" AND "));
        return m_condition;
    }

private:
    const SqlDialect &m_dialect;
    RecordSearchCondition m_condition;
    QStringList m_user;
    QStringList m_always;
};

Error refused(const QString &message)
{
    return makeError(ErrorCode::InvalidArgument, message);
}

} // namespace

Result<RecordSearchCondition> buildSearchCondition(const RecordSearchCriteria &criteria, const SqlDialect &dialect)
{
    // The station is checked before anything is bound.
    if (criteria.station.trimmed().isEmpty())
        return refused(QStringLiteral("请选择要查询的站点!"));
    ConditionBuilder condition(dialect);
    if (criteria.patientId) {
        // A ticked identifier must have non-blank text, but the untrimmed value is what gets
        // bound.
        if (criteria.patientId->trimmed().isEmpty())
            return refused(QStringLiteral("查寻条件:[patientId]为空!"));
        condition.equals(QStringLiteral("Ris_PatientId"), criteria.patientId);
    }
    if (criteria.csid) {
        if (criteria.csid->trimmed().isEmpty())
            return refused(QStringLiteral("查寻条件:[超声号]为空!"));
        condition.equals(QStringLiteral("csid"), criteria.csid);
    }
    condition.contains(QStringLiteral("name"), criteria.name);
    condition.equals(QStringLiteral("sex"), criteria.sex);
    if (criteria.ageRange) {
        const QString age = dialect.wholeNumber(QStringLiteral("age"));
        const QString from = condition.bind(qlonglong(criteria.ageRange->first));
        const QString to = condition.bind(qlonglong(criteria.ageRange->second));
        // Both bounds are inclusive, and the range counts as one user clause.
        condition.user(QStringLiteral("(%1 >= :%2 AND %1 <= :%3)").arg(age, from, to));
    }
    condition.equals(QStringLiteral("songjianpart"), criteria.department);
    condition.equals(QStringLiteral("patientsource"), criteria.patientSource);
    condition.equals(QStringLiteral("bednum"), criteria.bed);
    condition.equals(QStringLiteral("zhuyuannum"), criteria.inpatientNumber);
    condition.equals(QStringLiteral("ZhunShengZhengNo"), criteria.birthPermit);
    condition.equals(QStringLiteral("tiJianNum"), criteria.checkupNumber);
    condition.contains(QStringLiteral("dizhi"), criteria.address);
    condition.contains(QStringLiteral("shenqingdoc"), criteria.requestingDoctor);
    condition.contains(QStringLiteral("jianchadoc"), criteria.examiningDoctor);
    condition.contains(QStringLiteral("baogaodoc"), criteria.reportingDoctor);
    condition.contains(QStringLiteral("HuiZhenDoc"), criteria.consultingDoctor);
    // The station always takes part and is never or-ed away.
    if (criteria.station == RecordSearchCriteria::allStations()) {
        if (!criteria.stationSet.isEmpty()) {
            QStringList names;
            for (const QString &station : criteria.stationSet)
                names.append(QLatin1Char(':') + condition.bind(station));
            condition.always(QStringLiteral("WorkRoomName IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')'));
        }
    } else {
        condition.always(QStringLiteral("WorkRoomName = :") + condition.bind(criteria.station));
    }
    condition.contains(QStringLiteral("jianchapart"), criteria.examinedParts);
    condition.contains(QStringLiteral("linchuanzhenduan"), criteria.clinicalDiagnosis);
    if (criteria.conclusion) {
        QStringList words;
        // Each word becomes its own LIKE with its own placeholder. The words are OR-ed, and the
        // group counts as one user clause, so a single matching word is enough even under AND.
        for (const QString &word : conclusionWords(*criteria.conclusion))
            words.append(condition.like(QStringLiteral("jianchajielun"), word));
        if (!words.isEmpty())
            condition.user(QStringLiteral("(") + words.join(QStringLiteral(" OR ")) + QStringLiteral(")"));
    }
    if (criteria.formScanned)
        condition.user(QStringLiteral("SQDScaned = :") + condition.bind(SqlDialect::bit(*criteria.formScanned)));
    if (criteria.reportDates) {
        const QString from = condition.bind(SqlDialect::dateText(criteria.reportDates->first));
        const QString to = condition.bind(SqlDialect::dateText(criteria.reportDates->second));
        condition.user(QStringLiteral("(baogaoriqi >= :%1 AND baogaoriqi <= :%2)").arg(from, to));
    }
    // One follow-up clause is added in either case, so where is never empty.
    if (criteria.followUp)
        condition.always(QStringLiteral("BSuiFang = 1"));
    else
        condition.always(QStringLiteral("(BSuiFang = 0 OR BSuiFang IS NULL)"));
    // PrintState::All adds no clause.
    if (criteria.printState == RecordSearchCriteria::PrintState::Printed)
        condition.always(QStringLiteral("ReportState = 1"));
    else if (criteria.printState == RecordSearchCriteria::PrintState::NotPrinted)
        condition.always(QStringLiteral("(ReportState = 0 OR ReportState IS NULL)"));
    condition.equals(QStringLiteral("yinyangxing"), criteria.positive);
    return condition.finish(criteria.orRelation);
}

} // namespace sd
