#pragma once

#include <QString>
#include <QStringList>

namespace sd {

class ReportTemplate;
struct ReportPrintSettings;

// What the program puts into a template's named objects before it is laid out.
struct ReportFillValues
{
    QString hospitalName;     // "hostname", "hostname1"
    QString logoFile;         // "logo", "logo1" (a full file name; ignored when missing)
    QString reportTitle;      // "reportTitle"
    QString imageFolder;      // the record's image folder: rpt1..rpt6.jpg, CeLiang.jpg
    int reportFontSize = 12;  // "dbjinchasuojian", "dbjianchajielun", "Memo44"
    bool wysiwyg = false;     // every text and rich-text object
    bool fontUsed = true;     // with it, every text object gets the charset and font name
    QString fontCharset;
    QString fontName;

    static ReportFillValues from(const ReportPrintSettings &settings, const QString &reportTitle,
                                 const QString &imageFolder);
};

// Fills the named objects of a report template: hospital name, logo, title, the print
// pictures "Picture1".."Picture6" from "rpt1.jpg".."rpt6.jpg" with the tag of the band
// "ReportTitle1" set to how many of them exist, the measurement picture "Picturecl"
// from "CeLiang.jpg", the report font size and the template-wide font settings. Objects
// a template lacks are skipped; missing or unreadable picture files leave their objects
// empty. Widget-free; GUI thread (images are decoded here).
class ReportObjectFiller
{
public:
    static void fill(ReportTemplate &report, const ReportFillValues &values);

    // How many of "rpt1.jpg".."rpt6.jpg" exist in the image folder (0 to 6).
    static int printPictureCount(const QString &imageFolder);
    // "rpt<n>.jpg" of the image folder.
    static QString printPictureFile(const QString &imageFolder, int number);
    // The report font size objects.
    static const QStringList &fontSizeObjects();
};

} // namespace sd
