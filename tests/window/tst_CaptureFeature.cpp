/*
 * Checks CaptureFeature::captureTargetOf, which turns a room mark (TcurrentCapPatientInfo) and
 * RoomMarks with image root "/img" into a CaptureTarget. The data rows cover both slash styles and
 * collapse doubled separators. A drive letter, "..", ":" or a blank path is refused with
 * ErrorCode::UnsafePath. The DbConnection is default-constructed and never opened.
 */
#include "app/DbConnection.h"
#include "window/features/capture/CaptureFeature.h"
#include "capture/CaptureTarget.h"
#include "records/RoomMarks.h"

#include <QTest>

using namespace sd;

// How the split capture's target folder is joined from the room mark: only a stored
// path the shared path check accepts gives a folder; a refused one files nothing
// (it went into the bare image root).
class tst_CaptureFeature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captureTargetFolder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expectedFolder"); // empty: refused
        // Worked case: "\cs\2024\03\05\0931224711" becomes "/img/cs/2024/03/05/0931224711", with
        // backslashes turned into slashes and joined under the root.
        QTest::newRow("ordinary sub-path") << QStringLiteral("\\cs\\2024\\03\\05\\0931224711")
                                           << QStringLiteral("/img/cs/2024/03/05/0931224711");
        QTest::newRow("doubled separators collapse") << QStringLiteral("\\cs\\\\2024\\\\03") << QStringLiteral("/img/cs/2024/03");
        QTest::newRow("forward slashes") << QStringLiteral("cs/2024/03/05/1") << QStringLiteral("/img/cs/2024/03/05/1");
        QTest::newRow("drive letter: refused") << QStringLiteral("d:\\cs\\2024\\1") << QString();
        QTest::newRow("\"..\" leaving the root: refused") << QStringLiteral("\\cs\\..\\..\\etc") << QString();
        QTest::newRow("\":\" stream name: refused") << QStringLiteral("\\cs\\2024:hidden") << QString();
        QTest::newRow("blank path: refused") << QStringLiteral("   ") << QString();
    }
    void captureTargetFolder()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expectedFolder);
        DbConnection unused;
        const RoomMarks marks(unused, QStringLiteral("超声一室"), QStringLiteral("/img"));
        TcurrentCapPatientInfo marked;
        marked.csid = QStringLiteral("cs-2");
        marked.name = QStringLiteral("张三");
        marked.imagePath = stored.trimmed();
        // The folder already holds the bare root, so a refusal must come back as an error rather
        // than fall back to this folder.
        marked.folder = QStringLiteral("/img"); // what the capture panel shows for a refused path
        const Result<CaptureTarget> target = CaptureFeature::captureTargetOf(marks, marked);
        if (expectedFolder.isEmpty()) {
            QVERIFY(!target.ok());
            QCOMPARE(target.error().code, ErrorCode::UnsafePath);
            return;
        }
        // On success the target also carries the mark's csid and counts as usable.
        QVERIFY2(target.ok(), qPrintable(target ? QString() : target.error().logText()));
        QCOMPARE(target.value().imageFolder, expectedFolder);
        QCOMPARE(target.value().csid, QStringLiteral("cs-2"));
        QVERIFY(target.value().isUsable());
    }

    // A mark with no csid and no path is not an error: the result is ok, but the target is
    // unusable and its folder empty.
    void unmarkedRoomGivesNoTarget()
    {
        DbConnection unused;
        const RoomMarks marks(unused, QStringLiteral("超声一室"), QStringLiteral("/img"));
        TcurrentCapPatientInfo none;
        none.folder = QStringLiteral("/img");
        const Result<CaptureTarget> target = CaptureFeature::captureTargetOf(marks, none);
        QVERIFY(target.ok());
        QVERIFY(!target.value().isUsable());
        QVERIFY(target.value().imageFolder.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_CaptureFeature)
#include "tst_CaptureFeature.moc"
