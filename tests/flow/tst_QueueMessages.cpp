/*
 * Checks two text builders in QueueMessages. callText joins a call id, queue number, patient name
 * and room into one caret-separated ZDHJ message. doorText lists waiting patients as #WAITOR items
 * and always ends with a fixed tip. The table rows pin down trimming, the GBK byte length of the
 * call text, the order of the emergency, appointment and normal lists, the cap of five items, and
 * how a directed call moves one exact patient to the front.
 */
#include "core/GbkCodec.h"
#include "flow/QueueMessages.h"

#include <QTest>

using namespace sd;
using QueueMessages::Waiting;

// Declaring the list type as a metatype lets it serve as a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(QList<Waiting>)

class tst_QueueMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callText_data();
    void callText();
    void doorText_data();
    void doorText();
};

void tst_QueueMessages::callText_data()
{
    QTest::addColumn<int>("zdlid");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("gbkBytes");
    // GBK takes one byte per ASCII character and two per Chinese character. The 34 ASCII bytes of
    // the fixed fields plus 6 Chinese characters (12 bytes) give 46.
    QTest::newRow("plain") << 1042 << "17" << "张三" << "超声一室" << "ZDHJ^ZDID:1042^PDHM:17^NAME:张三^ZSNM:超声一室" << 46;
    QTest::newRow("number and name trimmed") << 1042 << " 17 " << "张三 " << "超声一室"
                                             << "ZDHJ^ZDID:1042^PDHM:17^NAME:张三^ZSNM:超声一室" << 46;
    // An empty name still emits "NAME:", so every field keeps its place. That gives 30 ASCII
    // bytes, plus "B" (1) and two Chinese characters (4), for 35.
    QTest::newRow("empty name kept as a field") << 7 << "3" << "" << "B超室" << "ZDHJ^ZDID:7^PDHM:3^NAME:^ZSNM:B超室" << 35;
}

void tst_QueueMessages::callText()
{
    QFETCH(int, zdlid);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, room);
    QFETCH(QString, text);
    QFETCH(int, gbkBytes);
    const QString built = QueueMessages::callText(zdlid, number, name, room);
    QCOMPARE(built, text);
    // The byte count is checked separately because the receiver gets the GBK-encoded form, not the
    // QString.
    QCOMPARE(GbkCodec::encode(built).size(), gbkBytes);
}

void tst_QueueMessages::doorText_data()
{
    QTest::addColumn<QList<Waiting>>("emergency");
    QTest::addColumn<QList<Waiting>>("appointment");
    QTest::addColumn<QList<Waiting>>("normal");
    QTest::addColumn<QString>("called"); // "number^name" of a directed call, or empty
    QTest::addColumn<QString>("text");
    // The tip closes every door text, even when nobody is waiting, as the "nobody waiting" row
    // shows.
    const QString tip = QStringLiteral("#TIP::祝您健康!#");
    QTest::newRow("one waiting patient") << QList<Waiting>{} << QList<Waiting>{} << QList<Waiting>{{"17", "张三"}} << ""
                                         << "#WAITOR::NAME=张三&WINID=17" + tip;
    QTest::newRow("two waiting patients") << QList<Waiting>{} << QList<Waiting>{}
                                          << QList<Waiting>{{"17", "张三"}, {"18", "李四"}} << ""
                                          << "#WAITOR::NAME=张三&WINID=17#WAITOR::NAME=李四&WINID=18" + tip;
    QTest::newRow("nobody waiting") << QList<Waiting>{} << QList<Waiting>{} << QList<Waiting>{} << "" << tip;
    QTest::newRow("emergency, appointment, normal order")
        << QList<Waiting>{{"3", "急"}} << QList<Waiting>{{"2", "约"}} << QList<Waiting>{{"1", "普"}} << ""
        << "#WAITOR::NAME=急&WINID=3#WAITOR::NAME=约&WINID=2#WAITOR::NAME=普&WINID=1" + tip;
    // Seven patients are waiting but only the first five appear, and the tip still follows.
    QTest::newRow("five shown of seven")
        << QList<Waiting>{} << QList<Waiting>{}
        << QList<Waiting>{{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}, {"6", "f"}, {"7", "g"}} << ""
        << "#WAITOR::NAME=a&WINID=1#WAITOR::NAME=b&WINID=2#WAITOR::NAME=c&WINID=3#WAITOR::NAME=d&WINID=4"
           "#WAITOR::NAME=e&WINID=5" + tip;
    // The called patient is moved to the front and appears only once. The others keep their order
    // behind it.
    QTest::newRow("directed call of the third moves it first, once")
        << QList<Waiting>{} << QList<Waiting>{} << QList<Waiting>{{"1", "甲"}, {"2", "乙"}, {"3", "丙"}} << "3^丙"
        << "#WAITOR::NAME=丙&WINID=3#WAITOR::NAME=甲&WINID=1#WAITOR::NAME=乙&WINID=2" + tip;
    // Removing the called text as a substring would cut "13^张三" down to "1" + "" ...
    QTest::newRow("directed call removes the exact patient, not one that contains it")
        << QList<Waiting>{} << QList<Waiting>{} << QList<Waiting>{{"13", "张三"}, {"3", "张三"}, {"3", "张三丰"}} << "3^张三"
        << "#WAITOR::NAME=张三&WINID=3#WAITOR::NAME=张三&WINID=13#WAITOR::NAME=张三丰&WINID=3" + tip;
    // Leading and trailing spaces are stripped from both number and name before they are written
    // into the item.
    QTest::newRow("numbers and names trimmed") << QList<Waiting>{} << QList<Waiting>{} << QList<Waiting>{{" 17 ", "张三 "}}
                                               << "" << "#WAITOR::NAME=张三&WINID=17" + tip;
    // An item whose number and name are blank after trimming produces no #WAITOR entry at all.
    QTest::newRow("blank item skipped") << QList<Waiting>{} << QList<Waiting>{} << QList<Waiting>{{" ", ""}, {"9", "王五"}}
                                        << "" << "#WAITOR::NAME=王五&WINID=9" + tip;
}

void tst_QueueMessages::doorText()
{
    QFETCH(QList<Waiting>, emergency);
    QFETCH(QList<Waiting>, appointment);
    QFETCH(QList<Waiting>, normal);
    QFETCH(QString, called);
    QFETCH(QString, text);
    // parts.value returns an empty string for a missing index, so a "called" value without '^'
    // still builds a Waiting with an empty name.
    const QStringList parts = called.split(QLatin1Char('^'));
    const Waiting calledPatient{parts.value(0), parts.value(1)};
    // An empty "called" passes nullptr, meaning no directed call. DoorMasks is left at its default
    // for every row.
    QCOMPARE(QueueMessages::doorText(emergency, appointment, normal, QueueMessages::DoorMasks(),
                                     called.isEmpty() ? nullptr : &calledPatient),
             text);
}

QTEST_GUILESS_MAIN(tst_QueueMessages)
#include "tst_QueueMessages.moc"
