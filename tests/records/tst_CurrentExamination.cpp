// The shown examination's "in place" event: once per change, after the record and its
// folders are both set, whichever comes first.
#include "records/CurrentExamination.h"

#include <QSignalSpy>
#include <QTest>

using namespace sd;

class tst_CurrentExamination : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownChangedOnceWithFolders_data()
    {
        QTest::addColumn<bool>("foldersFirst");
        QTest::newRow("creation: shown, then folders") << false;
        QTest::newRow("opening: folders, then shown") << true;
    }
    void shownChangedOnceWithFolders()
    {
        QFETCH(bool, foldersFirst);
        CurrentExamination examination;
        QString folderSeen;
        QSignalSpy shown(&examination, &CurrentExamination::shownChanged);
        connect(&examination, &CurrentExamination::shownChanged, this,
                [&] { folderSeen = examination.imageFolder() + QLatin1Char('|') + examination.csid(); });
        const auto setFolders = [&] {
            examination.setFolders(QStringLiteral("\\\\cs\\\\1"), QStringLiteral("/img/cs/1"), QString(), QString());
        };
        if (foldersFirst)
            setFolders();
        examination.show(7, QStringLiteral("cs-7"), QString());
        if (!foldersFirst)
            setFolders();
        QCOMPARE(shown.count(), 0); // not before the writers have run
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(folderSeen, QStringLiteral("/img/cs/1|cs-7"));

        // Clearing the shown record is one more change.
        examination.clear();
        QTRY_COMPARE(shown.count(), 2);
        QTest::qWait(20);
        QCOMPARE(shown.count(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_CurrentExamination)
#include "tst_CurrentExamination.moc"
