/*
 * Checks splitExamParts, which breaks a parts text into part names. The rows show that "|", ","
 * and the full-width "，" all separate parts, and that blanks around a name are trimmed. They also
 * show that empty pieces, such as the one after a trailing separator, are dropped, so an empty
 * text gives an empty list.
 */
#include "report/ExamPartText.h"

#include <QTest>

using namespace sd;

class tst_ExamPartText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
};

void tst_ExamPartText::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");

    const QStringList liverGall{QStringLiteral("肝脏"), QStringLiteral("胆囊")};
    QTest::newRow("parts dialog bar") << QStringLiteral("肝脏|胆囊") << liverGall;
    QTest::newRow("comma") << QStringLiteral("肝脏,胆囊") << liverGall;
    QTest::newRow("full-width comma") << QStringLiteral("肝脏，胆囊") << liverGall;
    QTest::newRow("mixed with blanks") << QStringLiteral(" 肝脏 ，胆囊| 脾脏") << QStringList{QStringLiteral("肝脏"), QStringLiteral("胆囊"), QStringLiteral("脾脏")};
    QTest::newRow("trailing separator") << QStringLiteral("肝脏|胆囊|") << liverGall;
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("one part") << QStringLiteral("甲状腺") << QStringList{QStringLiteral("甲状腺")};
}

void tst_ExamPartText::split()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QCOMPARE(splitExamParts(text), parts);
}

QTEST_GUILESS_MAIN(tst_ExamPartText)
#include "tst_ExamPartText.moc"
