/*
 * Copies print settings into fill values and writes them into a template's named objects: texts,
 * logo, print and measurement pictures, the picture-count band tag, the report font size, and font
 * settings per object. Each picture file is checked for existence before its object is set, so
 * absent files leave those objects as the template had them.
 */
#include "output/ReportObjectFiller.h"

#include "output/ReportPrintSettings.h"
#include "output/ReportTemplate.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace sd {

ReportFillValues ReportFillValues::from(const ReportPrintSettings &settings, const QString &reportTitle,
                                        const QString &imageFolder)
{
    ReportFillValues values;
    values.hospitalName = settings.hospitalName;
    values.logoFile = settings.logoFile;
    values.reportTitle = reportTitle;
    values.imageFolder = imageFolder;
    values.reportFontSize = settings.reportFontSize;
    values.wysiwyg = settings.print.wysiwyg;
    values.fontUsed = settings.print.fontUsed;
    values.fontCharset = settings.print.fontCharset;
    values.fontName = settings.print.fontName;
    return values;
}

const QStringList &ReportObjectFiller::fontSizeObjects()
{
    static const QStringList names = {QStringLiteral("dbjinchasuojian"), QStringLiteral("dbjianchajielun"),
                                      QStringLiteral("Memo44")};
    return names;
}

QString ReportObjectFiller::printPictureFile(const QString &imageFolder, int number)
{
    // Number 3, for example, gives "<folder>/rpt3.jpg".
    return QDir(imageFolder).filePath(QStringLiteral("rpt%1.jpg").arg(number));
}

int ReportObjectFiller::printPictureCount(const QString &imageFolder)
{
    // A QDir with an empty path is the current directory, so an empty folder returns 0 instead of
    // counting files there.
    if (imageFolder.isEmpty())
        return 0;
    int count = 0;
    // Gaps still count: with only rpt1.jpg and rpt3.jpg present, the count is 2.
    for (int number = 1; number <= 6; ++number) {
        if (QFileInfo(printPictureFile(imageFolder, number)).isFile())
            ++count;
    }
    return count;
}

void ReportObjectFiller::fill(ReportTemplate &report, const ReportFillValues &values)
{
    const QString hostName = QStringLiteral("hostname");
    report.setText(hostName, values.hospitalName);
    report.setText(QStringLiteral("hostname1"), values.hospitalName);
    if (!values.logoFile.isEmpty() && QFileInfo(values.logoFile).isFile()) {
        report.setPictureFile(QStringLiteral("logo"), values.logoFile);
        report.setPictureFile(QStringLiteral("logo1"), values.logoFile);
    }
    report.setText(QStringLiteral("reportTitle"), values.reportTitle);

    // The tag is set even without an image folder, and is then 0.
    report.setBandTag(QStringLiteral("ReportTitle1"), printPictureCount(values.imageFolder));
    if (!values.imageFolder.isEmpty()) {
        for (int number = 1; number <= 6; ++number) {
            const QString file = printPictureFile(values.imageFolder, number);
            if (QFileInfo(file).isFile())
                report.setPictureFile(QStringLiteral("Picture%1").arg(number), file);
        }
        const QString measurement = QDir(values.imageFolder).filePath(QStringLiteral("CeLiang.jpg"));
        if (QFileInfo(measurement).isFile())
            report.setPictureFile(QStringLiteral("Picturecl"), measurement);
    }
    for (const QString &name : fontSizeObjects())
        report.setFontSize(name, values.reportFontSize);

    // Only memos and rich texts get the WYSIWYG flag. The charset and font name go only to memos,
    // and only when fontUsed is set; an empty fontName leaves each family unchanged.
    report.forEachObject([&](ReportObject &object) {
        if (object.kind != ReportObjectKind::Memo && object.kind != ReportObjectKind::RichText)
            return;
        object.wysiwyg = values.wysiwyg;
        if (!values.fontUsed || object.kind != ReportObjectKind::Memo)
            return;
        object.charset = values.fontCharset;
        // The hospital name keeps the template's own font (often a calligraphic one).
        if (object.name != hostName && !values.fontName.isEmpty())
            object.font.family = values.fontName;
    });
}

} // namespace sd
