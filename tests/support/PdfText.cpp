/*
 * Runs pdftotext with "-" as output so the text arrives on standard output.
 */
#include "support/PdfText.h"

#include <QProcess>
#include <QStandardPaths>

namespace sd::test {

QString pdfText(const QString &file)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, {file, QStringLiteral("-")});
    // A one-minute timeout or a nonzero exit gives "<failed>", unlike the null string for a
    // missing tool.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace sd::test
