/*
 * Drives HisLookup end to end over a local IPC hub. BridgeRig starts a LocalIpcHub, a
 * HisBridgeProvider on it and a HisLookup for a station folder. A HisBridgeSimulator then joins as
 * the bridge, using a fixtures folder with a GBK Z123.ini and a card.txt. Tests call lookUp or
 * lookUpByCard, wait for the answered signal and inspect the simulator's journal of the calls it
 * received. start must come before connectBridge, because the bridge connects to the hub's socket
 * name.
 */
#include "HisBridgeSimulator.h"
#include "integration/HisBridgeProtocol.h"
#include "integration/HisBridgeProvider.h"
#include "integration/HisLookup.h"
#include "platform/IpcPeerClient.h"
#include "platform/LocalIpcHub.h"
#include "support/TestData.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace sd;

// This lets a QSignalSpy argument stored as a QVariant be turned back into HisPatientData with
// value<HisPatientData>().
Q_DECLARE_METATYPE(sd::HisPatientData)

namespace {

// A station folder and a hub in a temporary folder, the bridge simulator with its
// fixtures, the provider and the look-up of a station that shows record `shown`.
struct BridgeRig
{
    // The station folder is where the config.xml path passed to HisInit points. fixtures feeds the
    // simulator, and runtime holds the hub's socket.
    QTemporaryDir station;
    QTemporaryDir fixtures;
    QTemporaryDir runtime;
    // Members are destroyed in reverse declaration order. So the bridge goes first, then the
    // lookup before the provider it refers to, and the provider before its hub.
    std::unique_ptr<LocalIpcHub> hub;
    std::unique_ptr<HisBridgeProvider> provider;
    std::unique_ptr<HisLookup> lookup;
    std::unique_ptr<HisBridgeSimulator> bridge;
    // This is the record the station currently shows, read by the lookup through a lambda.
    // Changing it during a call makes an answer for the old record get dropped.
    qlonglong shown = 7;

    // Returns false if the hub does not start or a fixture cannot be written. The HisInit and
    // Zhis_setDeptAndDoctor results are ignored because no bridge is connected yet.
    // bridgeJoiningLaterIsInitialised checks that a later bridge still receives both calls.
    bool start()
    {
        hub = std::make_unique<LocalIpcHub>(runtime.path());
        if (!hub->start().ok())
            return false;
        provider = std::make_unique<HisBridgeProvider>(*hub);
        // The lambda captures this, which holds because the lookup is a member of the rig it reads
        // from.
        lookup = std::make_unique<HisLookup>(*provider, station.path(), [this] { return shown; }, nullptr);
        (void)provider->HisInit(QDir(station.path()).filePath(QStringLiteral("config.xml")));
        (void)provider->Zhis_setDeptAndDoctor(QStringLiteral("501"), QStringLiteral("超声科"), QStringLiteral("7"),
                                              QStringLiteral("张医生"));
        // Z123.ini is the answer for in-patient number 123 written with its Z prefix. card.txt
        // holds 778899, the number cardIsReadBeforeTheLookUp expects back.
        return test::writeGbkFile(QDir(fixtures.path()).filePath(QStringLiteral("Z123.ini")),
                                  QStringLiteral("[his]\r\nname=张三\r\nsex=男\r\nzyh=123\r\nbirthDay=1989-03-15\r\n"))
               && test::writeFile(QDir(fixtures.path()).filePath(QStringLiteral("card.txt")), "778899\n");
    }

    // The provider sees the connection asynchronously, so this polls isConnected for up to 5 s.
    bool connectBridge()
    {
        bridge = std::make_unique<HisBridgeSimulator>(fixtures.path());
        if (!bridge->connectTo(hub->socketName()).ok())
            return false;
        return QTest::qWaitFor([this] { return provider->isConnected(); }, 5000);
    }
};

// This is a macro, not a function, because QVERIFY returns from the function it appears in. Only a
// macro makes a failed start end the calling test.
#define START_RIG(rig)                                                                                               \
    BridgeRig rig;                                                                                                   \
    QVERIFY(rig.start());                                                                                            \
    QVERIFY(rig.connectBridge())

} // namespace

class tst_HisLookup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inPatientLookUpAsksForZ123AndReadsTheAnswer();
    void bridgeJoiningLaterIsInitialised();
    void lateAnswerForAnotherRecordIsDropped();
    void answerForNoLookUpIsDropped();
    void withoutBridgeTheLookUpSaysSo();
    void cardIsReadBeforeTheLookUp();
    void protocolRefusesShiftedFields();
};

// 住院号 with 123 becomes Z123 in a GetMzinfo call whose id starts with the record 7. The answer
// arrives through answered carrying record 7 and the fields of Z123.ini, and afterwards nothing is
// pending.
void tst_HisLookup::inPatientLookUpAsksForZ123AndReadsTheAnswer()
{
    START_RIG(rig);
    QSignalSpy answered(rig.lookup.get(), &HisLookup::answered);
    QVERIFY(rig.lookup->lookUp(7, QStringLiteral("住院号"), QStringLiteral("123")).ok());
    QVERIFY(answered.wait(5000));
    QCOMPARE(answered.first().at(0).toLongLong(), 7);
    const HisPatientData data = answered.first().at(1).value<HisPatientData>();
    QCOMPARE(data.name, QStringLiteral("张三"));
    QCOMPARE(data.inPatientNumber, QStringLiteral("123"));
    const QStringList journal = rig.bridge->journal();
    // The id is the record, a dash and a number that varies, so only digits are required after the
    // dash. Exactly one such call must be journaled.
    QVERIFY2(journal.filter(QRegularExpression(QStringLiteral("^GetMzinfo 7-\\d+ Z123$"))).size() == 1, qPrintable(journal.join('|')));
    QCOMPARE(rig.lookup->pendingCount(), 0);
}

void tst_HisLookup::bridgeJoiningLaterIsInitialised()
{
    BridgeRig rig;
    QVERIFY(rig.start());
    QVERIFY(!rig.provider->isConnected());
    QVERIFY(rig.connectBridge());
    // The simulator receives two calls, in the order start made them. QTRY_ retries because they
    // arrive asynchronously after the bridge connects.
    QTRY_COMPARE(rig.bridge->journal().size(), 2);
    QCOMPARE(rig.bridge->journal().at(0),
             QStringLiteral("HisInit ") + QDir(rig.station.path()).filePath(QStringLiteral("config.xml")));
    QCOMPARE(rig.bridge->journal().at(1), QStringLiteral("Zhis_setDeptAndDoctor 501 超声科 7 张医生"));
}

void tst_HisLookup::lateAnswerForAnotherRecordIsDropped()
{
    START_RIG(rig);
    // A 300 ms delay gives the test time to switch shown to 8 before the answer comes back.
    rig.bridge->setAnswerDelay(300);
    QSignalSpy answered(rig.lookup.get(), &HisLookup::answered);
    QVERIFY(rig.lookup->lookUp(7, QStringLiteral("住院号"), QStringLiteral("123")).ok());
    rig.shown = 8; // the user went on to the next patient
    // The simulator journals that it answered. The further 100 ms lets that answer reach the
    // lookup before checking that nothing was emitted.
    QTRY_VERIFY(rig.bridge->journal().filter(QStringLiteral("answered")).size() == 1);
    QTest::qWait(100);
    QCOMPARE(answered.size(), 0);
}

void tst_HisLookup::answerForNoLookUpIsDropped()
{
    START_RIG(rig);
    QSignalSpy answered(rig.lookup.get(), &HisLookup::answered);
    // Another program of the user posts 1125 with an id nobody asked for.
    IpcPeerClient stranger(QStringLiteral("stranger"));
    QVERIFY(stranger.connectTo(rig.hub->socketName()).ok());
    // 99-1 has the record-dash-number shape of an id but belongs to no look-up that was made. The
    // 200 ms wait gives the hub time to deliver it.
    QVERIFY(stranger.send(IpcMessage::fromText(IpcMessage::HisPort, QStringLiteral("99-1"))).ok());
    QTest::qWait(200);
    QCOMPARE(answered.size(), 0);
}

void tst_HisLookup::withoutBridgeTheLookUpSaysSo()
{
    BridgeRig rig;
    QVERIFY(rig.start());
    // With no bridge connected, both kinds of look-up fail straight away, and lookUp reports
    // HisBridgeMissing.
    const Status asked = rig.lookup->lookUp(7, QStringLiteral("门诊号"), QStringLiteral("1"));
    QVERIFY(!asked.ok());
    QCOMPARE(asked.error().code, ErrorCode::HisBridgeMissing);
    QVERIFY(!rig.lookup->lookUpByCard(7, QStringLiteral("门诊号"), {}).ok());
    // A bridge that went away is noticed at the next call.
    QVERIFY(rig.connectBridge());
    // Destroying the simulator closes its connection. QTRY_VERIFY retries until the provider has
    // seen the loss and the look-up fails.
    rig.bridge.reset();
    QTRY_VERIFY(!rig.lookup->lookUp(7, QStringLiteral("门诊号"), QStringLiteral("1")).ok());
}

void tst_HisLookup::cardIsReadBeforeTheLookUp()
{
    START_RIG(rig);
    QString shownNumber;
    // With 就诊卡 the bridge is asked to read the card (ReadYBCard). The number 778899 is passed to
    // the callback and then looked up as C778899.
    QVERIFY(rig.lookup->lookUpByCard(7, QStringLiteral("就诊卡"), [&shownNumber](const QString &number) { shownNumber = number; }).ok());
    QTRY_COMPARE(shownNumber, QStringLiteral("778899"));
    QTRY_VERIFY(!rig.bridge->journal().filter(QStringLiteral(" C778899")).isEmpty());
    QVERIFY(rig.bridge->journal().contains(QStringLiteral("ReadYBCard")));
}

void tst_HisLookup::protocolRefusesShiftedFields()
{
    // Fields are separated by newlines, as the three-line decode below shows. A newline inside an
    // argument would shift the fields after it, so encode refuses it. decode refuses GetMzinfo
    // with one argument instead of two, and a call name it does not accept such as Format.
    QVERIFY(!HisBridgeProtocol::encode(HisBridgeProtocol::lookUp(), {QStringLiteral("1"), QStringLiteral("Z1\nHisFree")}).ok());
    QVERIFY(!HisBridgeProtocol::decode(QStringLiteral("GetMzinfo\n1")).ok());
    QVERIFY(!HisBridgeProtocol::decode(QStringLiteral("Format\nc:")).ok());
    const Result<HisBridgeProtocol::Call> call = HisBridgeProtocol::decode(QStringLiteral("GetMzinfo\n1-2\nZ123"));
    QVERIFY(call.ok());
    QCOMPARE(call.value().arguments, (QStringList{QStringLiteral("1-2"), QStringLiteral("Z123")}));
}

QTEST_GUILESS_MAIN(tst_HisLookup)
#include "tst_HisLookup.moc"
