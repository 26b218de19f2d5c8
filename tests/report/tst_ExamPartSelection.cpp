/*
 * Checks ExamPartSelection, which keeps a record's parts text in step with ticks in a part list
 * built from a catalogue. A selection starts from the record's old text, and setTicked calls then
 * add or remove names. The test reads text, count, fee, HIS item ids and ticked zids from the
 * result.
 */
#include "report/ExamPartSelection.h"

#include <QTest>

using namespace sd;

namespace {

QList<ExamPart> catalogue()
{
    // Each part's display index equals its zid. 脾脏 gets an empty code, which the HIS id test
    // relies on.
    auto part = [](int zid, const char *name, const char *fee, const char *icode) {
        ExamPart p;
        p.zid = zid;
        p.name = QString::fromUtf8(name);
        p.fee = *Money::parse(QString::fromLatin1(fee));
        p.icode = QString::fromLatin1(icode);
        p.displayIndex = zid;
        return p;
    };
    return {part(1, "肝脏", "0.1", "A01"), part(2, "胆囊", "0.2", "A02"), part(3, "脾脏", "35.5", "")};
}

} // namespace

class tst_ExamPartSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ticks_data();
    void ticks();
    void hisItemIdsSkipPartsWithoutCode();
};

void tst_ExamPartSelection::ticks_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("ticks"); // "+name" ticks, "-name" unticks
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("fee");

    // The fee sums only the ticked catalogue parts, so 0.1 + 0.2 gives "0.30".
    QTest::newRow("empty record, 肝脏 then 胆囊") << QString() << QStringList{"+肝脏", "+胆囊"} << "肝脏|胆囊" << 2 << "0.30";
    QTest::newRow("tick order, not list order") << QString() << QStringList{"+胆囊", "+肝脏"} << "胆囊|肝脏" << 2 << "0.30";
    QTest::newRow("unticking removes the part") << "肝脏|胆囊" << QStringList{"-肝脏"} << "胆囊" << 1 << "0.20";
    QTest::newRow("ticking again adds no duplicate") << "肝脏" << QStringList{"+肝脏"} << "肝脏" << 1 << "0.10";
    // The old text mixes "|" and ","; the repeated name collapses and the new text is written with
    // "|".
    QTest::newRow("duplicates of an old text collapse") << "肝脏|肝脏,胆囊" << QStringList{} << "肝脏|胆囊" << 2 << "0.30";
    // 左肾囊肿 is not in the catalogue, so it stays in the text and the count but adds no fee; only
    // 脾脏's 35.50 counts.
    QTest::newRow("entries not in the list are kept") << "左肾囊肿|肝脏" << QStringList{"-肝脏", "+脾脏"} << "左肾囊肿|脾脏" << 2
                                                      << "35.50";
    QTest::newRow("names outside the list are not ticked") << QString() << QStringList{"+心脏"} << "" << 0 << "0.00";
}

void tst_ExamPartSelection::ticks()
{
    QFETCH(QString, start);
    QFETCH(QStringList, ticks);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, fee);
    ExamPartSelection selection(catalogue(), start);
    for (const QString &tick : ticks)
        selection.setTicked(tick.mid(1), tick.startsWith(QLatin1Char('+')));
    QCOMPARE(selection.text(), text);
    QCOMPARE(selection.count(), count);
    QCOMPARE(selection.fee().toText(), fee);
}

void tst_ExamPartSelection::hisItemIdsSkipPartsWithoutCode()
{
    ExamPartSelection selection(catalogue(), QStringLiteral("脾脏|胆囊|肝脏"));
    // The ids follow the text order, 胆囊 then 肝脏, and 脾脏 is left out because it has no code.
    QCOMPARE(selection.hisItemIds(), QStringLiteral("A02|A01"));
    QCOMPARE(selection.tickedZids(), (QList<int>{1, 2, 3})); // sorted by part name
}

QTEST_GUILESS_MAIN(tst_ExamPartSelection)
#include "tst_ExamPartSelection.moc"
