/*
 * Drives PreviewChecks through a table of rows, each pairing a record and the user's rights with
 * the outcome and message texts expected. checks() copies a row into a TLoginQX user and a
 * PreviewChecks::Input, runs beforeSave, and runs afterSave with the row's word-print flag only
 * when beforeSave passes. It then compares every text the MessageRecorder caught, in order, with
 * the row's list. The recorder gives the row's answer button to any question, so each row fixes
 * both the reply and the path expected. Cases are built by changing one Row step by step, so each
 * newRow differs from the one before only in the fields it sets.
 */
#include "app/TLoginQX.h"
#include "output/PreviewChecks.h"
#include "support/MessageRecorder.h"

#include <QTest>

using namespace sd;

namespace {

// Every row shares this fixed clock, so an examination's age depends only on the row; the default
// examination time is one day and eight hours before it.
const QDateTime now(QDate(2024, 3, 15), QTime(17, 0, 0));

// Rows are copied into the table by value, so changing a local Row after newRow leaves the earlier
// case as it was.
struct Row
{
    // The record and the user; defaults describe one that passes every check.
    QString name = QStringLiteral("王五");
    QString number = QStringLiteral("MZ001");
    QString numberClass = QStringLiteral("门诊号");
    // Empty by default, so it differs from the csid "CS0001" that checks() always sets; the
    // green-method rows make the two equal.
    QString patientId;
    QString age = QStringLiteral("45");
    QString parts = QStringLiteral("肝胆");
    QDateTime examined = QDateTime(QDate(2024, 3, 14), QTime(9, 0, 0));
    bool canPrintLate = false;
    bool greenMethod = false;
    bool refuseUnnamed = false;
    bool forcePositive = false;
    bool positiveTouched = false;
    bool forceAutoSave = false;
    bool savedInRun = false;
    bool warnEmptyParts = false;
    bool wordPrint = false;
    // Given by the recorder to any question asked; among these rows only the empty-parts question
    // depends on it.
    Messages::Button answer = Messages::Yes;

    // What is expected.
    bool passesBeforeSave = true;
    // Checked only when beforeSave passes, so rows that fail earlier leave it at its default.
    PreviewChecks::Outcome outcome = PreviewChecks::Outcome::Preview;
    // Compared as a whole list in order, so an extra, missing or reordered message fails the row.
    QStringList messages;
};

} // namespace

// Lets Row be stored in a QVariant, which QTest::addColumn<Row> and QFETCH need.
Q_DECLARE_METATYPE(Row)

class tst_PreviewChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checks_data();
    void checks();
};

void tst_PreviewChecks::checks_data()
{
    QTest::addColumn<Row>("row");
    const QString sevenDays = QStringLiteral("打印时间,距检查时已超过七天,禁止打印");
    // Every forced-save refusal ends with this same tail after its own reason.
    const QString savedTail = QStringLiteral(",此病例数据无法保存! \r\n点\"确定\"后,修改病例内容后再打印!");

    QTest::newRow("plain record previews") << Row{};
    {
        Row row;
        // Eight days and eight hours before now, so without the right the preview stops.
        row.examined = QDateTime(QDate(2024, 3, 7), QTime(9, 0, 0));
        row.outcome = PreviewChecks::Outcome::Stop;
        row.messages = {sevenDays};
        QTest::newRow("eight days old without the right") << row;
        row.canPrintLate = true;
        row.outcome = PreviewChecks::Outcome::Preview;
        row.messages = {};
        QTest::newRow("eight days old with B_CanPrintAfter7Day") << row;
    }
    {
        Row row;
        // Seven days and nine hours before now still previews, so hours past the seventh day do
        // not by themselves stop it.
        row.examined = QDateTime(QDate(2024, 3, 8), QTime(8, 0, 0)); // seven days, earlier in the day
        QTest::newRow("exactly seven days is allowed") << row;
    }
    {
        Row row;
        // A null QDateTime skips the age check entirely.
        row.examined = QDateTime();
        QTest::newRow("no examination date is never too old") << row;
    }
    {
        Row row;
        row.forcePositive = true;
        // Failing before the save means afterSave never runs for this row.
        row.passesBeforeSave = false;
        row.messages = {QStringLiteral("您没有更改过阴阳性标记！请到填写报告页面更改阴阳性标记！至少用鼠标点击一下！")};
        QTest::newRow("positive flag never touched") << row;
        row.positiveTouched = true;
        row.passesBeforeSave = true;
        row.messages = {};
        QTest::newRow("positive flag touched") << row;
    }
    {
        Row row;
        row.forceAutoSave = true;
        // The name and number checks below refuse only when a forced save also happened in this
        // run.
        row.savedInRun = true;
        row.passesBeforeSave = false;
        row.name = QString();
        row.messages = {QStringLiteral("  因患者姓名没输入没有输入") + savedTail};
        QTest::newRow("forced save: empty name") << row;
        row.name = QStringLiteral("未命名");
        row.messages = {QStringLiteral("  因患者姓名=\"未命名\"") + savedTail};
        QTest::newRow("forced save: 未命名") << row;
        row.name = QStringLiteral("王五");
        // Two blanks count as no number, so the number is judged after trimming.
        row.number = QStringLiteral("  ");
        row.messages = {QStringLiteral("  因患者\"门/住号\"没有输入") + savedTail};
        QTest::newRow("forced save: no number") << row;
        // The blank number is still set here, yet with no save in this run nothing is refused.
        row.savedInRun = false;
        row.passesBeforeSave = true;
        row.messages = {};
        QTest::newRow("forced save but not saved in this run") << row;
    }
    {
        Row row;
        row.greenMethod = true;
        // Equal to the csid set in checks(), which is what the green-method check reacts to.
        row.patientId = QStringLiteral("CS0001");
        row.outcome = PreviewChecks::Outcome::Stop;
        row.messages = {QStringLiteral(" 系统检测到此病人信息的[详细资料]->[PatientID]与超声检查号相同，"
                                       "\r\n此病人不是绿色通道病人时，请在[详细资料]中修改[PatientID]后再打印!")};
        QTest::newRow("green method: patient id equals number") << row;
        // A record of the 绿色通道 class is exempt from the same-id refusal.
        row.numberClass = QStringLiteral("绿色通道");
        row.outcome = PreviewChecks::Outcome::Preview;
        row.messages = {};
        QTest::newRow("green method: green channel record") << row;
        row.numberClass = QStringLiteral("门诊号");
        // Without B_useGreenMethod the matching id is not checked at all.
        row.greenMethod = false;
        QTest::newRow("same id without the green method right") << row;
    }
    {
        Row row;
        row.name = QStringLiteral("未命名");
        row.age = QStringLiteral("0");
        // Both warnings are shown, but on their own they still lead to Preview.
        row.messages = {QStringLiteral("姓名可能为\"未命名\"!"), QStringLiteral("请注意： 年龄=0")};
        QTest::newRow("warnings go on") << row;
        row.refuseUnnamed = true;
        row.outcome = PreviewChecks::Outcome::Stop;
        // The refusal comes after the two warnings, so the list keeps them and adds a third text.
        row.messages.append(QStringLiteral("请输入正确的病人姓名！\"未命名\"的病人，系统自动放弃打印!"));
        QTest::newRow("B_EnablePrintNoName refuses 未命名") << row;
        row.wordPrint = true;
        row.outcome = PreviewChecks::Outcome::WordPrint;
        // Word printing drops only the refusal; the two warnings stay.
        row.messages.removeLast();
        QTest::newRow("word printing skips the unnamed refusal") << row;
    }
    {
        Row row;
        row.warnEmptyParts = true;
        row.parts = QString();
        // Answering No to the question stops the preview; the question's text is still recorded.
        row.answer = Messages::No;
        row.outcome = PreviewChecks::Outcome::Stop;
        row.messages = {QStringLiteral("没有选择检查项目，是否继续?")};
        QTest::newRow("empty parts answered No") << row;
        row.answer = Messages::Yes;
        row.outcome = PreviewChecks::Outcome::Preview;
        QTest::newRow("empty parts answered Yes") << row;
        // With a part chosen the question is never asked, so no message at all.
        row.parts = QStringLiteral("甲状腺");
        row.messages = {};
        QTest::newRow("parts chosen: no question") << row;
    }
}

void tst_PreviewChecks::checks()
{
    QFETCH(Row, row);
    // The recorder collects every text and request and answers questions with the row's button.
    test::MessageRecorder recorder(row.answer);
    TLoginQX user;
    user.B_CanPrintAfter7Day = row.canPrintLate;
    user.B_useGreenMethod = row.greenMethod;
    // refuseUnnamed feeds B_EnablePrintNoName as it stands.
    user.B_EnablePrintNoName = row.refuseUnnamed;
    PreviewChecks::Input input;
    input.user = &user;
    input.now = now;
    input.forcePositiveFlag = row.forcePositive;
    input.positiveFlagTouched = row.positiveTouched;
    input.forceAutoSave = row.forceAutoSave;
    input.savedInRun = row.savedInRun;
    input.csid = QStringLiteral("CS0001");
    input.name = row.name;
    input.number = row.number;
    input.numberClass = row.numberClass;
    input.patientId = row.patientId;
    input.age = row.age;
    input.partText = row.parts;
    input.examinationDate = row.examined;
    input.warnEmptyParts = row.warnEmptyParts;

    const bool passed = PreviewChecks::beforeSave(input);
    QCOMPARE(passed, row.passesBeforeSave);
    // afterSave is reached only when beforeSave passed, matching how the rows set their outcome.
    if (passed)
        QCOMPARE(PreviewChecks::afterSave(input, row.wordPrint), row.outcome);
    QCOMPARE(recorder.texts, row.messages);
    // Beyond the texts, the empty-parts question must carry its title and default to No even when
    // the row answers Yes.
    for (const Messages::Request &request : recorder.requests) {
        if (request.text.startsWith(QStringLiteral("没有选择检查项目"))) {
            QCOMPARE(request.title, QStringLiteral("检查部位"));
            QCOMPARE(request.defaultButton, Messages::No);
        }
        if (request.text.startsWith(QStringLiteral(" 系统检测到")))
            QCOMPARE(request.title, QStringLiteral("系统信息"));
    }
}

// Runs the table with a QCoreApplication, so no widget is created.
QTEST_GUILESS_MAIN(tst_PreviewChecks)
#include "tst_PreviewChecks.moc"
