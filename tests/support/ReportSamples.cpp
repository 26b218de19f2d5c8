/*
 * Builds fixed sample data for report tests: a patient record map, numbered findings text and
 * synthetic pictures that differ by number. samplePatientRecord puts the result of
 * sampleFindings(2) into both of its findings keys, so the record and the findings helper always
 * agree. samplePicture draws into a fresh image and shares no state with the other two helpers.
 */
#include "support/ReportSamples.h"

#include <QDateTime>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace sd::test {

QVariantMap samplePatientRecord()
{
    // Both findings keys hold the same two-paragraph text, and both conclusion keys hold the same
    // two-line conclusion. PrintedCount starts at 0.
    return {
        {QStringLiteral("id"), 1024},
        {QStringLiteral("csid"), QStringLiteral("CS202403050012")},
        {QStringLiteral("name"), QStringLiteral("张三丰")},
        {QStringLiteral("sex"), QStringLiteral("男")},
        {QStringLiteral("age"), QStringLiteral("45")},
        {QStringLiteral("ageunit"), QStringLiteral("岁")},
        {QStringLiteral("songjianpart"), QStringLiteral("消化内科")},
        {QStringLiteral("bednum"), QStringLiteral("12")},
        {QStringLiteral("menzhennum"), QStringLiteral("MZ0098765")},
        {QStringLiteral("zhuyuannum"), QStringLiteral("ZY20240311")},
        {QStringLiteral("shenqingdoc"), QStringLiteral("李四")},
        {QStringLiteral("jianchapart"), QStringLiteral("肝、胆、胰、脾、双肾")},
        {QStringLiteral("jianchadoc"), QStringLiteral("王医生")},
        {QStringLiteral("baogaodoc"), QStringLiteral("赵医生")},
        {QStringLiteral("baogaoriqi"), QStringLiteral("2024-03-05 09:31:22")},
        {QStringLiteral("jinchasuojian"), sampleFindings(2)},
        {QStringLiteral("jianchajielun"), QStringLiteral("1. 肝、胆、胰、脾未见明显异常。\n2. 双肾未见明显异常。")},
        {QStringLiteral("rtf_suoJian"), sampleFindings(2)},
        {QStringLiteral("rtf_jieLun"), QStringLiteral("1. 肝、胆、胰、脾未见明显异常。\n2. 双肾未见明显异常。")},
        {QStringLiteral("PrintedCount"), 0},
    };
}

QString sampleFindings(int paragraphs)
{
    // There are five organ paragraphs. Requests for more paragraphs wrap around through i % 5.
    static const QString lines[] = {
        QStringLiteral("肝脏：形态大小正常，包膜光滑，实质回声均匀，肝内管道结构清晰，门静脉内径正常。"),
        QStringLiteral("胆囊：大小形态正常，壁光滑，囊内未见明显异常回声。胆总管未见扩张。"),
        QStringLiteral("胰腺：形态大小正常，实质回声均匀，主胰管未见扩张。"),
        QStringLiteral("脾脏：形态大小正常，实质回声均匀，脾门静脉不宽。"),
        QStringLiteral("双肾：大小形态正常，包膜光滑，皮髓质分界清晰，集合系统未见分离。"),
    };
    QStringList out;
    // For example, paragraphs 7 gives items numbered 1 to 7, and item 7 reuses lines[1]. Zero or a
    // negative count joins an empty list, so the result is an empty string.
    for (int i = 0; i < paragraphs; ++i)
        out << QStringLiteral("%1. %2").arg(i + 1).arg(lines[i % 5]);
    return out.join(QLatin1Char('\n'));
}

QImage samplePicture(int number, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(20, 20, 20));
    // The red channel of the end colour grows by 20 per number. For example, number 3 ends at
    // (150, 90, 140), so pictures with different numbers differ in colour as well as in their
    // text.
    gradient.setColorAt(1, QColor(90 + 20 * number, 90, 140));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QColor(200, 200, 200));
    // Vertical grid lines are drawn every sixteenth of the width. For example, an image 320 pixels
    // wide gets a line every 20 pixels.
    for (int x = 0; x < size.width(); x += size.width() / 16)
        painter.drawLine(x, 0, x, size.height());
    QFont font;
    // The number is drawn at a third of the image height, centred in the image.
    font.setPixelSize(size.height() / 3);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    return image;
}

} // namespace sd::test
