/*
 * Tests the patient form on its own: age accepts only digits, Enter moves focus through a fixed
 * field order, placeholder names are cleared by a click, and showRecord and values round-trip
 * without reporting edits. It also checks the signals that report typing and a finished name, and
 * the window caption built by RecordLifecycle::caption. init installs a Messages responder that
 * records each text and answers Ok, so any message the form raises is captured instead of
 * blocking, and cleanup removes it again.
 */
#include "app/Messages.h"
#include "records/RecordLifecycle.h"
#include "records/TPatientForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace sd;

// m_messages gathers the texts of all messages the form shows during one test function and is
// emptied in init.
class tst_TPatientForm : public QObject
{
    Q_OBJECT

private:
    QStringList m_messages;

private Q_SLOTS:
    void init()
    {
        m_messages.clear();
        // Answering Ok at once keeps message boxes from opening; each text is recorded for the
        // checks.
        Messages::setResponder([this](const Messages::Request &request) {
            m_messages.append(request.text);
            return Messages::Ok;
        });
    }
    void cleanup() { Messages::setResponder(nullptr); }

    void ageAcceptsDigitsOnly();
    void enterOrder_data();
    void enterOrder();
    void placeholderNameClearedByClick_data();
    void placeholderNameClearedByClick();
    void showAndValuesRoundTrip();
    void editsReported();
    void caption();
};

// "2" is kept, "A" is refused with one "只能输入数字" message, and Backspace removes the digit without
// raising another message.
void tst_TPatientForm::ageAcceptsDigitsOnly()
{
    TPatientForm form;
    form.show();
    auto age = qobject_cast<QLineEdit *>(form.field(QStringLiteral("age")));
    QVERIFY(age);
    age->setFocus();
    QTest::keyClick(age, Qt::Key_2);
    QTest::keyClick(age, Qt::Key_A);
    QCOMPARE(age->text(), QStringLiteral("2"));
    QCOMPARE(m_messages, QStringList({QStringLiteral("只能输入数字")}));
    QTest::keyClick(age, Qt::Key_Backspace);
    QCOMPARE(age->text(), QString());
    QCOMPARE(m_messages.size(), 1);
}

// Each row names a field and the field that should have focus after Enter; some steps skip fields,
// for example patientsource and ageunit both go to bednum.
void tst_TPatientForm::enterOrder_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("name to number") << "name" << "number";
    QTest::newRow("number to sex") << "number" << "sex";
    QTest::newRow("sex to age") << "sex" << "age";
    QTest::newRow("age to age unit") << "age" << "ageunit";
    QTest::newRow("age unit to bed") << "ageunit" << "bednum";
    QTest::newRow("source to bed") << "patientsource" << "bednum";
    QTest::newRow("ward to department") << "BingQu" << "songjianpart";
    QTest::newRow("visit card to department") << "JZCardNo" << "songjianpart";
    QTest::newRow("department to requesting doctor") << "songjianpart" << "shenqingdoc";
    QTest::newRow("examining to reporting doctor") << "jianchadoc" << "baogaodoc";
    QTest::newRow("reporting to consulting doctor") << "baogaodoc" << "HuiZhenDoc";
    QTest::newRow("consulting to reviewing doctor") << "HuiZhenDoc" << "shenhedoc";
    QTest::newRow("reviewing doctor to clinical diagnosis") << "shenhedoc" << "linchuanzhenduan";
}

void tst_TPatientForm::enterOrder()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    TPatientForm form;
    form.show();
    // The form must be the active window for key events to move focus.
    QApplication::setActiveWindow(&form);
    QWidget *source = form.field(from);
    QVERIFY(source);
    QWidget *target = source;
    // An editable combo takes keys in its inner line edit, so Enter is sent there.
    if (auto box = qobject_cast<QComboBox *>(source); box && box->lineEdit())
        target = box->lineEdit();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    // Focus may land on the target field itself or on a child of it, such as an editable combo's
    // line edit.
    QVERIFY2(focused == form.field(to) || focused->parentWidget() == form.field(to), qPrintable(focused->objectName()));
}

void tst_TPatientForm::placeholderNameClearedByClick_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("after");
    // The four placeholder names are emptied by a click, while a real name such as 张三 is kept.
    QTest::newRow("未命名") << "未命名" << "";
    QTest::newRow("写") << "写" << "";
    QTest::newRow("采") << "采" << "";
    QTest::newRow("不改变采写状态") << "不改变采写状态" << "";
    QTest::newRow("real name kept") << "张三" << "张三";
}

void tst_TPatientForm::placeholderNameClearedByClick()
{
    QFETCH(QString, name);
    QFETCH(QString, after);
    TPatientForm form;
    PatientRecord record;
    record.name = name;
    form.showRecord(record);
    auto edit = qobject_cast<QLineEdit *>(form.field(QStringLiteral("name")));
    QTest::mouseClick(edit, Qt::LeftButton);
    QCOMPARE(edit->text(), after);
}

void tst_TPatientForm::showAndValuesRoundTrip()
{
    TPatientForm form;
    PatientRecord record;
    record.csid = QStringLiteral("cs-2024-03-05-1");
    record.name = QStringLiteral("王五");
    record.sex = QStringLiteral("男");
    record.age = QStringLiteral("45");
    record.ageunit = QStringLiteral("月");
    record.numberClass = QStringLiteral("住院号");
    record.number = QStringLiteral("Z200");
    record.jianchadoc = QStringLiteral("张医生");
    record.linchuanzhenduan = QStringLiteral("腹痛");
    record.baogaoriqi = QDateTime(QDate(2024, 3, 5), QTime(9, 31, 22));
    record.yuejingmoqi = QDate(2024, 2, 1);
    record.BSuiFang = true;
    record.jianyi = QStringLiteral("结合临床");
    record.partnum = 2;
    // The spy is attached before showRecord, so filling the form from a record must emit no edited
    // signal.
    QSignalSpy edits(&form, &TPatientForm::edited);
    form.showRecord(record);
    QCOMPARE(edits.count(), 0);
    // Every field set above must come back unchanged through values(), including the date-time,
    // the date, the flag and the part number.
    const PatientRecord back = form.values();
    QCOMPARE(back.csid, record.csid);
    QCOMPARE(back.name, record.name);
    QCOMPARE(back.sex, record.sex);
    QCOMPARE(back.age, record.age);
    QCOMPARE(back.ageunit, record.ageunit);
    QCOMPARE(back.numberClass, record.numberClass);
    QCOMPARE(back.number, record.number);
    QCOMPARE(back.jianchadoc, record.jianchadoc);
    QCOMPARE(back.linchuanzhenduan, record.linchuanzhenduan);
    QCOMPARE(back.baogaoriqi, record.baogaoriqi);
    QCOMPARE(back.yuejingmoqi, record.yuejingmoqi);
    QCOMPARE(back.BSuiFang, true);
    QCOMPARE(back.jianyi, record.jianyi);
    QCOMPARE(back.partnum, 2);
    // An empty last-period date stays empty.
    record.yuejingmoqi = QDate();
    form.showRecord(record);
    QVERIFY(!form.values().yuejingmoqi.isValid());
}

void tst_TPatientForm::editsReported()
{
    TPatientForm form;
    form.show();
    QSignalSpy edits(&form, &TPatientForm::edited);
    QSignalSpy names(&form, &TPatientForm::nameEdited);
    auto name = qobject_cast<QLineEdit *>(form.field(QStringLiteral("name")));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Li"));
    QVERIFY(edits.count() > 0);
    // nameEdited fires once per finished edit and carries the typed text "Li".
    Q_EMIT name->editingFinished();
    QCOMPARE(names.count(), 1);
    QCOMPARE(names.at(0).at(0).toString(), QStringLiteral("Li"));
}

void tst_TPatientForm::caption()
{
    PatientRecord record;
    record.name = QStringLiteral("王五");
    record.csid = QStringLiteral("cs-1");
    record.sex = QStringLiteral("男");
    record.age = QStringLiteral("45");
    record.jianchapart = QStringLiteral("肝脏|胆囊");
    // The caption is the title, eight spaces, then name, check number, sex and age; with true, the
    // 【检查部位:】 section with the parts is appended.
    QCOMPARE(RecordLifecycle::caption(QStringLiteral("超声工作站"), record, false),
             QStringLiteral("超声工作站        【姓名】:王五  【检查号】:cs-1  【性别】:男  【年龄】:45"));
    QCOMPARE(RecordLifecycle::caption(QStringLiteral("超声工作站"), record, true),
             QStringLiteral("超声工作站        【姓名】:王五  【检查号】:cs-1  【性别】:男  【年龄】:45   【检查部位:】肝脏|胆囊"));
}

QTEST_MAIN(tst_TPatientForm)
#include "tst_TPatientForm.moc"
