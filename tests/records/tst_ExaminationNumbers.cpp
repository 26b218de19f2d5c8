/*
 * Tests ExaminationNumbers, which builds examination numbers from a prefix, a separator, a
 * formatted date and a counter read from config.xml, and checks them against numbers already in
 * the patient table. formatNumber is tested on its own; NextExaminationNumber, CreateWithNumber
 * and ResetCounter run against each DatabaseFixture backend. Every test that draws numbers writes
 * the config, loads it into TSystemParams, constructs ExaminationNumbers on those settings and a
 * connection, and calls LoadNumberRule before drawing.
 */
#include "app/SqlStatement.h"
#include "app/TSystemParams.h"
#include "records/ExaminationNumbers.h"
#include "support/DatabaseFixture.h"

#include <QFile>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// A fixed moment, so dates and the time suffix are predictable: the suffix _093015 in later rows
// comes from 09:30:15.
const QDateTime jan31(QDate(2024, 1, 31), QTime(9, 30, 15));

// Writes a config.xml whose root holds only the given element; with no element the rule falls back
// to its defaults, which counterSavedWhenDrawn shows are prefix cs, separator -, date format
// yyyy-mm-dd and counter 0.
Status writeConfig(const QString &path, const QString &numberElement)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return makeError(ErrorCode::FileWriteFailed, path);
    file.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>") + numberElement + QStringLiteral("</config>\n")).toUtf8());
    return {};
}

// Inserts a row holding the given number and report date, as an earlier examination or another
// station would have left it.
Status insertNumber(DbConnection &db, const QString &csid, const QString &when)
{
    SqlStatement insert(db, QStringLiteral("insertNumber"), QStringLiteral("INSERT INTO patient (csid, baogaoriqi) VALUES (:csid, :d)"));
    insert.bindText(QStringLiteral("csid"), csid).bindText(QStringLiteral("d"), when);
    return insert.exec();
}

} // namespace

class tst_ExaminationNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void format_data();
    void format();
    void nextNumber_data();
    void nextNumber();
    void counterSavedWhenDrawn_data() { DatabaseFixture::addBackendRows(); }
    void counterSavedWhenDrawn();
    void raceRetriesOnUniqueIndex_data() { DatabaseFixture::addBackendRows(); }
    void raceRetriesOnUniqueIndex();
    void nonNumericCounterRefused();
};

// Traces the format tokens on 2024-01-31 09:30:15: yyyy-mm-dd gives 2024-01-31 and upper case
// means the same; hh and nn give hour and minute, so yymmddhhnn gives 2401310930. The separator
// joins prefix, date and counter, and with neither prefix nor separator yyyymmdd and 3 give
// 202401313.
void tst_ExaminationNumbers::format_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("defaults") << "cs" << "-" << "yyyy-mm-dd" << 15 << "cs-2024-01-31-15";
    QTest::newRow("upper-case format") << "cs" << "-" << "YYYY-MM-DD" << 15 << "cs-2024-01-31-15";
    QTest::newRow("year only") << "cs" << "-" << "yyyy" << 16 << "cs-2024-16";
    QTest::newRow("empty prefix and separator") << "" << "" << "yyyymmdd" << 3 << "202401313";
    QTest::newRow("time tokens") << "US" << "_" << "yymmddhhnn" << 7 << "US_2401310930_7";
}

void tst_ExaminationNumbers::format()
{
    QFETCH(QString, prefix);
    QFETCH(QString, separator);
    QFETCH(QString, dateFormat);
    QFETCH(int, counter);
    QFETCH(QString, expected);
    QCOMPARE(ExaminationNumbers::formatNumber({prefix, separator, dateFormat, 0}, jan31, counter), expected);
}

// NO=14 in the config means the next draw uses counter 15. When cs-2024-01-31-15 is already taken,
// on any date or with no date, the draw time is appended as _093015; if that is taken too, _2 and
// then _3 follow. Each row is tagged with its backend.
void tst_ExaminationNumbers::nextNumber_data()
{
    QTest::addColumn<QStringList>("existing"); // "csid@date"
    QTest::addColumn<QString>("expected");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/fresh", b.constData()) << QStringList() << "cs-2024-01-31-15";
        QTest::addRow("%s/taken today", b.constData()) << QStringList{"cs-2024-01-31-15@2024-01-31 08:00:00"} << "cs-2024-01-31-15_093015";
        // Older than yesterday: the number is still taken (all dates are looked at).
        QTest::addRow("%s/taken a year ago", b.constData()) << QStringList{"cs-2024-01-31-15@2023-01-31 08:00:00"} << "cs-2024-01-31-15_093015";
        QTest::addRow("%s/timed clash gets _2", b.constData())
            << QStringList{"cs-2024-01-31-15@2024-01-31 08:00:00", "cs-2024-01-31-15_093015@2024-01-31 09:30:15"}
            << "cs-2024-01-31-15_093015_2";
        QTest::addRow("%s/_2 taken gets _3", b.constData())
            << QStringList{"cs-2024-01-31-15@2024-01-31 08:00:00", "cs-2024-01-31-15_093015@2024-01-31 09:30:15",
                           "cs-2024-01-31-15_093015_2@2024-01-31 09:30:15"}
            << "cs-2024-01-31-15_093015_3";
        QTest::addRow("%s/number without date", b.constData()) << QStringList{"cs-2024-01-31-15@"} << "cs-2024-01-31-15_093015";
    }
}

void tst_ExaminationNumbers::nextNumber()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    // Each entry is split at @ into the number and its report date; an entry ending in @ inserts
    // the number with no date.
    for (const QString &entry : existing) {
        const QString when = entry.section(QLatin1Char('@'), 1);
        QVERIFY(insertNumber(fixture.connection(), entry.section(QLatin1Char('@'), 0, 0), when.isEmpty() ? QString() : when).ok());
    }
    const QString config = fixture.folder() + QStringLiteral("/config.xml");
    // The config uses the station's own element and attribute names for the counter, prefix,
    // separator and date format.
    QVERIFY(writeConfig(config, QStringLiteral("<超声号 NO=\"14\" 前缀=\"cs\" 分隔符=\"-\" 日期格式=\"yyyy-mm-dd\"/>")).ok());
    TSystemParams settings;
    QVERIFY(settings.LoadFromFile(config).ok());
    ExaminationNumbers numbers(settings, fixture.connection());
    QVERIFY(numbers.LoadNumberRule().ok());
    const Result<QString> number = numbers.NextExaminationNumber(jan31);
    QVERIFY2(number.ok(), number.ok() ? "" : qPrintable(number.error().logText()));
    QCOMPARE(number.value(), expected);
    // The counter moves to 15 once, even when suffixes were needed; the suffixes use no further
    // counter values.
    QCOMPARE(numbers.rule().counter, 15);
}

// Each draw must store its counter at once: after two draws with no SaveNumberRule, a new
// ExaminationNumbers on the same file starts at counter 2 and draws -3. ResetCounter then writes
// NO=0 to the file.
void tst_ExaminationNumbers::counterSavedWhenDrawn()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    const QString config = fixture.folder() + QStringLiteral("/config.xml");
    // With no number element the rule starts from its defaults and counter 0.
    QVERIFY(writeConfig(config, QString()).ok());
    {
        TSystemParams settings;
        QVERIFY(settings.LoadFromFile(config).ok());
        ExaminationNumbers numbers(settings, fixture.connection());
        QVERIFY(numbers.LoadNumberRule().ok());
        QCOMPARE(numbers.rule().counter, 0);
        QCOMPARE(numbers.NextExaminationNumber(jan31).valueOr({}), QStringLiteral("cs-2024-01-31-1"));
        QCOMPARE(numbers.NextExaminationNumber(jan31).valueOr({}), QStringLiteral("cs-2024-01-31-2"));
        // No SaveNumberRule: the station "crashes" here.
    }
    TSystemParams settings;
    QVERIFY(settings.LoadFromFile(config).ok());
    ExaminationNumbers numbers(settings, fixture.connection());
    QVERIFY(numbers.LoadNumberRule().ok());
    QCOMPARE(numbers.rule().counter, 2);
    QCOMPARE(numbers.NextExaminationNumber(jan31).valueOr({}), QStringLiteral("cs-2024-01-31-3"));

    QVERIFY(numbers.ResetCounter().ok());
    TSystemParams reread;
    QVERIFY(reread.LoadFromFile(config).ok());
    // Read back through a new TSystemParams, so the value comes from the file; the default -1
    // would reveal a missing attribute.
    QCOMPARE(reread.ReadInteger(QStringLiteral("/config/超声号"), QStringLiteral("NO"), -1).valueOr(-1), 0);
}

// Two stations drew the same number; the second insert hits the unique index and the
// station draws again instead of failing.
void tst_ExaminationNumbers::raceRetriesOnUniqueIndex()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    const QString config = fixture.folder() + QStringLiteral("/config.xml");
    QVERIFY(writeConfig(config, QStringLiteral("<超声号 NO=\"14\"/>")).ok());
    TSystemParams settings;
    QVERIFY(settings.LoadFromFile(config).ok());
    ExaminationNumbers numbers(settings, fixture.connection());
    QVERIFY(numbers.LoadNumberRule().ok());
    // Collects each number the creation callback receives, in order.
    QStringList tried;
    const Result<QString> created = numbers.CreateWithNumber(
        [&](const QString &csid) -> Status {
            tried.append(csid);
            if (tried.size() == 1) // the other station inserts this number first
                (void)insertNumber(fixture.connection(), csid, QStringLiteral("2024-01-31 09:30:14"));
            // On the first try this insert hits the unique index because the same number was just
            // inserted, so CreateWithNumber must draw again; on the second try it succeeds.
            return insertNumber(fixture.connection(), csid, QStringLiteral("2024-01-31 09:30:15"));
        },
        [] { return jan31; });
    QVERIFY2(created.ok(), created.ok() ? "" : qPrintable(created.error().logText()));
    // After the clash the next draw takes counter 16, so exactly two numbers are tried.
    QCOMPARE(tried, (QStringList{QStringLiteral("cs-2024-01-31-15"), QStringLiteral("cs-2024-01-31-16")}));
    QCOMPARE(created.value(), QStringLiteral("cs-2024-01-31-16"));
}

// A non-numeric NO must fail with ConfigNotInteger and leave the rule at its defaults: the prefix
// stays cs although the element says X. The DbConnection is never opened, so loading the rule
// needs no database.
void tst_ExaminationNumbers::nonNumericCounterRefused()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.xml"));
    QVERIFY(writeConfig(config, QStringLiteral("<超声号 NO=\"abc\" 前缀=\"X\"/>")).ok());
    TSystemParams settings;
    QVERIFY(settings.LoadFromFile(config).ok());
    DbConnection unused;
    ExaminationNumbers numbers(settings, unused);
    const Status loaded = numbers.LoadNumberRule();
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error().code, ErrorCode::ConfigNotInteger);
    QCOMPARE(numbers.rule().prefix, QStringLiteral("cs"));
}

QTEST_GUILESS_MAIN(tst_ExaminationNumbers)
#include "tst_ExaminationNumbers.moc"
