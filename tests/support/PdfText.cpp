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
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<failed>");
    QString text = QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // CJK radicals supplement -> the ideographs they stand for here.
    static const std::pair<char16_t, char16_t> supplement[] = {
        {u'\u2EA0', u'民'}, {u'\u2EC5', u'见'}, {u'\u2ED4', u'门'}, {u'\u2EDA', u'页'}, {u'\u2EE2', u'马'},
    };
    for (const auto &[radical, ideograph] : supplement)
        text.replace(QChar(radical), QChar(ideograph));
    return text;
}

} // namespace sd::test
