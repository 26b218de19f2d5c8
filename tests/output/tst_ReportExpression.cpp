/*
 * Table tests of ReportExpression::expand, which replaces bracketed fields in template text.
 * Fields are filled from ReportRecords, from the context's fixed time and from page numbers, and
 * kind and format choose date or numeric formatting. Each data row is expanded against the same
 * sample record set "db". The other two tests cover reading a given row of a band's data set and
 * leaving page tokens in place until page numbers are known.
 */
#include "output/ReportExpression.h"
#include "output/ReportRecords.h"

#include <QtTest>

using namespace sd;

class tst_ReportExpression : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expands_data();
    void expands();
    void readsTheBandRow();
    void keepsPageTokensUntilKnown();
};

namespace {

// The keys are in mixed case to test case-insensitive lookup. "a]b" puts a bracket inside a quoted
// name, and liteDate holds a date as text.
ReportRecords sampleRecords()
{
    ReportRecords records;
    records.setRecord(QStringLiteral("db"),
                      {{QStringLiteral("name"), QStringLiteral("张三")},
                       {QStringLiteral("Age"), 45},
                       {QStringLiteral("csid"), QStringLiteral("CS20240305001")},
                       {QStringLiteral("baogaoriqi"), QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3))},
                       {QStringLiteral("liteDate"), QStringLiteral("2024-03-05 09:07:03")},
                       {QStringLiteral("money"), 12.5},
                       {QStringLiteral("empty"), QVariant()},
                       {QStringLiteral("a]b"), QStringLiteral("bracketed")}});
    return records;
}

} // namespace

void tst_ReportExpression::expands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // now is 2024-03-05 14:08:09 in every row.
    QTest::newRow("plain text") << "超声检查报告单" << "" << "" << "超声检查报告单";
    QTest::newRow("quoted column") << "姓名：[db.\"name\"]" << "" << "" << "姓名：张三";
    QTest::newRow("bare column") << "[db.name]" << "" << "" << "张三";
    // Both data set names and column names match whatever their case.
    QTest::newRow("column case") << "[db.\"AGE\"][DB.\"CSID\"]" << "" << "" << "45CS20240305001";
    QTest::newRow("two fields") << "[db.\"age\"]岁 [db.\"name\"]" << "" << "" << "45岁 张三";
    // Null and unknown columns both expand to nothing, not to an error.
    QTest::newRow("null column") << "<[db.\"empty\"]>" << "" << "" << "<>";
    QTest::newRow("unknown column") << "<[db.\"nothere\"]>" << "" << "" << "<>";
    QTest::newRow("bracket in column name") << "[db.\"a]b\"]" << "" << "" << "bracketed";
    QTest::newRow("date default") << "[Date]" << "" << "" << "2024-03-05";
    QTest::newRow("time default") << "[Time]" << "" << "" << "14:08:09";
    // In these legacy tokens mm means month, but right after hh it means minutes. nn always means
    // minutes, and a single m or d is not padded.
    QTest::newRow("date legacy tokens") << "[Date]" << "fkDateTime" << "yyyy年mm月dd日" << "2024年03月05日";
    QTest::newRow("date upper case tokens") << "[DATE]" << "fkDateTime" << "YYYY-MM-DD" << "2024-03-05";
    QTest::newRow("m after h is minutes") << "[Time]" << "fkDateTime" << "hh:mm" << "14:08";
    QTest::newRow("nn is minutes") << "[Date]" << "fkDateTime" << "yyyy-m-d hh:nn:ss" << "2024-3-5 14:08:09";
    QTest::newRow("datetime column default") << "[db.\"baogaoriqi\"]" << "" << "" << "2024-03-05 09:07:03";
    QTest::newRow("datetime column formatted") << "[db.\"baogaoriqi\"]" << "fkDateTime" << "yyyy-mm-dd hh:nn"
                                               << "2024-03-05 09:07";
    // A date stored as text is parsed before formatting, so yy gives 24.
    QTest::newRow("date stored as text formatted") << "[db.\"liteDate\"]" << "fkDateTime" << "yy.m.d"
                                                   << "24.3.5";
    // A date format applied to non-date text leaves the text unchanged.
    QTest::newRow("format on plain text column") << "[db.\"name\"]" << "fkDateTime" << "yyyy" << "张三";
    QTest::newRow("numeric format") << "[db.\"money\"]" << "fkNumeric" << "%2.2f" << "12.50";
    QTest::newRow("numeric format with text") << "[db.\"money\"]" << "fkNumeric" << "￥%.1f元" << "￥12.5元";
    // A format holding %s or %n is rejected, and the value is printed plainly as 12.5.
    QTest::newRow("unsafe numeric format ignored") << "[db.\"money\"]" << "fkNumeric" << "%s%s%n" << "12.5";
    // An expression the expander does not know is left verbatim, brackets included.
    QTest::newRow("unknown expression kept") << "[Sum(db.\"money\")]" << "" << "" << "[Sum(db.\"money\")]";
    // A bracket with no closing bracket is left as it is.
    QTest::newRow("unclosed bracket kept") << "a [db.\"name\"" << "" << "" << "a [db.\"name\"";
    QTest::newRow("line breaks kept") << "[db.\"name\"]\n[db.\"age\"]" << "" << "" << "张三\n45";
}

void tst_ReportExpression::expands()
{
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    const ReportRecords records = sampleRecords();
    ReportExpressionContext context;
    context.data = &records;
    // A fixed now makes [Date] and [Time] give the same output on every run.
    context.now = QDateTime(QDate(2024, 3, 5), QTime(14, 8, 9));
    QCOMPARE(ReportExpression::expand(text, context, kind, format), expected);
}

void tst_ReportExpression::readsTheBandRow()
{
    ReportRecords records;
    records.setRows(QStringLiteral("db"), {{{QStringLiteral("name"), QStringLiteral("甲")}},
                                           {{QStringLiteral("name"), QStringLiteral("乙")}}});
    records.setRecord(QStringLiteral("hospital"), {{QStringLiteral("name"), QStringLiteral("医院")}});
    ReportExpressionContext context;
    context.data = &records;
    // dataSet and row pick which row of "db" the band reads; row 1 is the second row. Another data
    // set, such as hospital, still gives its single record.
    context.dataSet = QStringLiteral("db");
    context.row = 1;
    QCOMPARE(ReportExpression::expand(QStringLiteral("[db.\"name\"]/[hospital.\"name\"]"), context),
             QStringLiteral("乙/医院"));
    // A row past the end gives an empty value, not the last row.
    context.row = 2; // past the end
    QCOMPARE(ReportExpression::expand(QStringLiteral("[db.\"name\"]"), context), QString());
}

void tst_ReportExpression::keepsPageTokensUntilKnown()
{
    ReportExpressionContext context;
    const QString text = QStringLiteral("第 [Page#] 页 / 共 [TotalPages#] 页");
    QVERIFY(ReportExpression::hasPageTokens(text));
    QVERIFY(!ReportExpression::hasPageTokens(QStringLiteral("[Date]")));
    // With the context's default page fields, the page tokens stay untouched, so a later pass
    // after pagination can fill them in.
    QCOMPARE(ReportExpression::expand(text, context), text);
    context.page = 2;
    context.totalPages = 3;
    QCOMPARE(ReportExpression::expand(text, context), QStringLiteral("第 2 页 / 共 3 页"));
}

QTEST_GUILESS_MAIN(tst_ReportExpression)
#include "tst_ReportExpression.moc"
