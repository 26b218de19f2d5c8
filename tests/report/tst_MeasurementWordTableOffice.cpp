/*
 * Checks that the Word table written as CeLiangWord.rtf opens in a word processor with its cells
 * intact. The test builds a heading and a 4×3 table in the measurement page's Word table, and
 * `measurementFiles` turns it into the RTF that is saved. The installed soffice converts the RTF
 * to HTML, and `cellTexts` reads the table cells back out of that HTML. The test skips when
 * soffice is missing, but fails instead under CI or SONODESK_REQUIRE_PG.
 */
#include "report/MeasurementPage.h"
#include "report/rtf/RtfCodec.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>

using namespace sd;

namespace {

// Collects the trimmed text of every cell of each table directly under the root frame, row by row
// and left to right. Tables nested inside other frames are not visited.
QStringList cellTexts(const QTextDocument &document)
{
    QStringList texts;
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
                // The selection runs from the cell's first position to its last, which covers all
                // of its paragraphs.
                cell.setPosition(table->cellAt(row, column).lastPosition(), QTextCursor::KeepAnchor);
                texts.append(cell.selectedText().trimmed());
            }
        }
    }
    return texts;
}

} // namespace

// The Word table of a record, as the save writes it to "CeLiangWord.rtf", opened by a
// word processor: LibreOffice converts it headless (with a throwaway profile) and the
// converted table holds the same cells in the same places.
class tst_MeasurementWordTableOffice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void officeShowsTheSameCells();
};

void tst_MeasurementWordTableOffice::officeShowsTheSameCells()
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) {
        // scripts/test installs LibreOffice: there its absence is a fault of the machine.
        if (qEnvironmentVariableIsSet("SONODESK_REQUIRE_PG") || qEnvironmentVariableIsSet("CI"))
            QFAIL("soffice (package libreoffice-writer-nogui) is missing; scripts/test installs it");
        QSKIP("soffice (package libreoffice-writer-nogui) is not installed: the Word table is not checked in a word processor");
    }

    // Twelve texts fill the 4×3 table row by row. The last one is empty, to check that an empty
    // cell keeps its place.
    const QStringList cells{QStringLiteral("测量项目"), QStringLiteral("数值"), QStringLiteral("单位"),
                            QStringLiteral("左室内径"), QStringLiteral("45"), QStringLiteral("mm"),
                            QStringLiteral("射血分数"), QStringLiteral("65"), QStringLiteral("%"),
                            QStringLiteral("E/A"), QStringLiteral("0.8, 1.2"), QString()};
    MeasurementPage page(QDir::tempPath());
    QTextCursor cursor(page.wordTable()->document());
    cursor.insertText(QStringLiteral("心脏测量"));
    cursor.insertBlock();
    QTextTable *table = cursor.insertTable(4, 3);
    for (int i = 0; i < cells.size(); ++i)
        table->cellAt(i / 3, i % 3).firstCursorPosition().insertText(cells.at(i));

    // An empty grid, no picture and an empty crop, so only the Word table's RTF is of interest.
    const MeasurementFiles files = measurementFiles(MeasurementGrid(), false, QString(), QRect(), page.wordTableRtf());
    QByteArray rtf;
    // Of all the files the save would write, only CeLiangWord.rtf is kept.
    for (const auto &[name, contents] : files.write) {
        if (name == QLatin1String("CeLiangWord.rtf"))
            rtf = contents;
    }
    QVERIFY(!rtf.isEmpty());

    QTemporaryDir work;
    QVERIFY(work.isValid());
    QFile file(work.filePath(QStringLiteral("CeLiangWord.rtf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rtf);
    file.close();

    QProcess convert;
    convert.setProgram(office);
    // A profile inside the temporary folder keeps the conversion from using or locking the user's
    // own office profile; it must be passed as a file URL.
    convert.setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                          QStringLiteral("html"), QStringLiteral("--outdir"), work.filePath(QStringLiteral("out")),
                          file.fileName()});
    convert.start();
    QVERIFY(convert.waitForStarted());
    // The conversion may take up to 180000 ms, that is three minutes, which allows for a cold
    // start of the office program.
    QVERIFY2(convert.waitForFinished(180000), "LibreOffice did not finish converting");
    QFile html(work.filePath(QStringLiteral("out/CeLiangWord.html")));
    // If no HTML appears, the process's own output becomes the failure message.
    QVERIFY2(html.open(QIODevice::ReadOnly),
             qPrintable(QString::fromLocal8Bit(convert.readAllStandardError() + convert.readAllStandardOutput())));
    QTextDocument converted;
    converted.setHtml(QString::fromUtf8(html.readAll()));
    // The cells must match in both text and position, since `cellTexts` yields them in row order.
    QCOMPARE(cellTexts(converted), cells);
    QVERIFY(converted.toPlainText().contains(QStringLiteral("心脏测量")));
}

QTEST_MAIN(tst_MeasurementWordTableOffice)
#include "tst_MeasurementWordTableOffice.moc"
