/*
 * Tests TCsnoRuleForm, the dialog that edits ExaminationNumbers' number rule. Before each test,
 * init writes a fresh config.xml with a counter attribute NO="7", loads it into TSystemParams,
 * builds the numbers service and the form over it, and records every message text through
 * Messages::setResponder. cleanup removes the responder and the form. The checks look at both the
 * in-memory rule and savedCounter, which rereads config.xml from disk to show what was saved.
 */
#include "app/DbConnection.h"
#include "app/Messages.h"
#include "app/TSystemParams.h"
#include "records/ExaminationNumbers.h"
#include "records/TCsnoRuleForm.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_TCsnoRuleForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void okTakesEdits();
    void badCounterSavesNothing();
    void resetSavesEvenWhenCancelled();
    void rightsCheckGuardsDialog();

private:
    int savedCounter();
    void click(const char *name) { QTest::mouseClick(m_form->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton); }
    QLineEdit *edit(const char *name) { return m_form->findChild<QLineEdit *>(QLatin1String(name)); }

    QTemporaryDir m_dir;
    TSystemParams m_settings;
    // ExaminationNumbers takes a connection, and this one is never opened here.
    DbConnection m_unused;
    std::unique_ptr<ExaminationNumbers> m_numbers;
    std::unique_ptr<TCsnoRuleForm> m_form;
    QStringList m_messages;
};

void tst_TCsnoRuleForm::init()
{
    // m_dir lives as long as the test object, so Truncate resets the file to counter 7 whatever
    // the previous test saved.
    QFile file(m_dir.filePath(QStringLiteral("config.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<config><\xe8\xb6\x85\xe5\xa3\xb0\xe5\x8f\xb7 NO=\"7\"/></config>");
    file.close();
    QVERIFY(m_settings.LoadFromFile(file.fileName()).ok());
    m_numbers = std::make_unique<ExaminationNumbers>(m_settings, m_unused);
    QVERIFY(m_numbers->LoadNumberRule().ok());
    m_form = std::make_unique<TCsnoRuleForm>(*m_numbers);
    m_form->show();
    m_messages.clear();
    // Every message is recorded and answered with Ok, so no box waits for a user.
    Messages::setResponder([this](const Messages::Request &request) {
        m_messages.append(request.text);
        return Messages::Ok;
    });
}

void tst_TCsnoRuleForm::cleanup()
{
    // The responder is removed first because it captures this.
    Messages::setResponder(nullptr);
    m_form.reset();
}

int tst_TCsnoRuleForm::savedCounter()
{
    TSystemParams reread;
    // The three fallbacks tell the failures apart: -1 means the file could not be reread, -2 is
    // the default when the value is not found, and -3 is the fallback if the read itself fails.
    if (!reread.LoadFromFile(m_dir.filePath(QStringLiteral("config.xml"))))
        return -1;
    return reread.ReadInteger(QStringLiteral("/config/超声号"), QStringLiteral("NO"), -2).valueOr(-3);
}

void tst_TCsnoRuleForm::okTakesEdits()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("超声号生成规则"));
    QCOMPARE(edit("Edt_Counter")->text(), QStringLiteral("7"));
    // The date format is shown as the rule holds it, "yyyy-mm-dd".
    QCOMPARE(edit("Edt_DateFormat")->text(), QStringLiteral("yyyy-mm-dd"));
    edit("Edt_Prefix")->setText(QStringLiteral("US"));
    edit("Edt_Separator")->setText(QStringLiteral("_"));
    edit("Edt_Counter")->setText(QStringLiteral("41"));
    click("Btn_OK");
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QCOMPARE(m_numbers->rule().prefix, QStringLiteral("US"));
    QCOMPARE(m_numbers->rule().counter, 41);
    QCOMPARE(savedCounter(), 41);
    // formatNumber joins prefix, date and the given number with the separator: "US" + "_" +
    // "2024-01-31" + "_" + "42". The number comes from the argument, not the counter.
    QCOMPARE(ExaminationNumbers::formatNumber(m_numbers->rule(), QDateTime(QDate(2024, 1, 31), QTime()), 42),
             QStringLiteral("US_2024-01-31_42"));
}

void tst_TCsnoRuleForm::badCounterSavesNothing()
{
    edit("Edt_Prefix")->setText(QStringLiteral("XX"));
    // "12a" is not a number, so OK must show one message naming it, keep the dialog open, and
    // leave both the rule (default prefix "cs") and the file's counter 7 unchanged.
    edit("Edt_Counter")->setText(QStringLiteral("12a"));
    click("Btn_OK");
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().contains(QLatin1String("12a")));
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_numbers->rule().prefix, QStringLiteral("cs"));
    QCOMPARE(savedCounter(), 7);
}

void tst_TCsnoRuleForm::resetSavesEvenWhenCancelled()
{
    edit("Edt_Prefix")->setText(QStringLiteral("XX"));
    // Reset puts 0 in the counter field and saves it at once. The Cancel that follows keeps that
    // saved 0 but discards the prefix edit.
    click("Btn_Reset");
    QCOMPARE(edit("Edt_Counter")->text(), QStringLiteral("0"));
    click("Btn_Cancel");
    QCOMPARE(m_form->result(), int(QDialog::Rejected));
    QCOMPARE(savedCounter(), 0);
    QCOMPARE(m_numbers->rule().prefix, QStringLiteral("cs"));
}

void tst_TCsnoRuleForm::rightsCheckGuardsDialog()
{
    int asked = 0;
    // The rights check is asked exactly once, and it answers false.
    NumberRuleCommands::openRuleDialog(*m_numbers, [&] { ++asked; return false; });
    QCOMPARE(asked, 1);
    // initialiseCounter sets the counter to 0 both in the rule and in config.xml.
    NumberRuleCommands::initialiseCounter(*m_numbers);
    QCOMPARE(m_numbers->rule().counter, 0);
    QCOMPARE(savedCounter(), 0);
}

QTEST_MAIN(tst_TCsnoRuleForm)
#include "tst_TCsnoRuleForm.moc"
