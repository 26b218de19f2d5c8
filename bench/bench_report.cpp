// A4 examination report with six 1080p pictures: layout, PDF export and the 200 dpi
// "PrtFmt.jpg" page image. Set SONODESK_REPORT_SAMPLE_DIR to keep the PDF and the JPEG.
#include "output/Fr3Reader.h"
#include "output/ReportExporter.h"
#include "output/ReportLayout.h"
#include "output/ReportRecords.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// SONODESK_SOURCE_DIR overrides the source folder fixed at build time.
QString sourceDir()
{
    const QString fromEnv = qEnvironmentVariable("SONODESK_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(SONODESK_TEST_SOURCE_DIR) : fromEnv;
}

// Fields the report template fills, keyed by name. The two rtf_ entries hold multi-line text.
QVariantMap patientRecord()
{
    const QString findings = QStringLiteral(
        "1. 肝脏：形态大小正常，包膜光滑，实质回声均匀，肝内管道结构清晰，门静脉内径正常。\n"
        "2. 胆囊：大小形态正常，壁光滑，囊内未见明显异常回声。胆总管未见扩张。\n"
        "3. 胰腺：形态大小正常，实质回声均匀，主胰管未见扩张。");
    return {{QStringLiteral("csid"), QStringLiteral("CS202403050012")}, {QStringLiteral("name"), QStringLiteral("张三丰")},
            {QStringLiteral("sex"), QStringLiteral("男")}, {QStringLiteral("age"), QStringLiteral("45")},
            {QStringLiteral("ageunit"), QStringLiteral("岁")}, {QStringLiteral("songjianpart"), QStringLiteral("消化内科")},
            {QStringLiteral("bednum"), QStringLiteral("12")}, {QStringLiteral("menzhennum"), QStringLiteral("MZ0098765")},
            {QStringLiteral("zhuyuannum"), QStringLiteral("ZY20240311")},
            {QStringLiteral("shenqingdoc"), QStringLiteral("李四")},
            {QStringLiteral("jianchapart"), QStringLiteral("肝、胆、胰、脾、双肾")},
            {QStringLiteral("jianchadoc"), QStringLiteral("王医生")}, {QStringLiteral("baogaodoc"), QStringLiteral("赵医生")},
            {QStringLiteral("baogaoriqi"), QStringLiteral("2024-03-05 09:31:22")},
            {QStringLiteral("rtf_suoJian"), findings},
            {QStringLiteral("rtf_jieLun"), QStringLiteral("1. 肝、胆、胰、脾未见明显异常。\n2. 双肾未见明显异常。")}};
}

// A camera-sized picture with a gradient and its number.
QImage picture(int number)
{
    // The gradient runs from dark grey to a colour whose red part grows 20 per number. For
    // example, picture 6 ends at red 210.
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor(20, 20, 20));
    gradient.setColorAt(1, QColor(90 + 20 * number, 90, 140));
    painter.fillRect(image.rect(), gradient);
    QFont font;
    font.setPixelSize(360);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    return image;
}

// Shared fixture holding the patient record, the template path and six picture files, all in one
// temporary folder that also receives the exported files.
struct Sample
{
    QTemporaryDir dir;
    sd::ReportRecords records;
    QString templatePath;
    QStringList pictureFiles;

    Sample()
    {
        // The patient fields are registered as the record named "db".
        records.setRecord(QStringLiteral("db"), patientRecord());
        templatePath = sourceDir() + QStringLiteral("/station/reportformat/a4.fr3");
        for (int i = 1; i <= 6; ++i) {
            const QString file = dir.filePath(QStringLiteral("rpt%1.jpg").arg(i));
            // Saved as JPEG at quality 90, as rpt1.jpg … rpt6.jpg.
            picture(i).save(file, "JPG", 90);
            pictureFiles << file;
        }
    }

    // Reads the template and the pictures and fills the named objects, as printing does.
    sd::ReportTemplate load() const
    {
        // An unreadable template stops the whole program with qFatal, since no benchmark can run
        // without it.
        sd::Result<sd::ReportTemplate> read = sd::Fr3Reader::readFile(templatePath);
        if (!read)
            qFatal("bench_report: %s", qPrintable(read.error().logText()));
        sd::ReportTemplate report = read.value();
        report.setText(QStringLiteral("hostname"), QStringLiteral("xx人民医院"));
        report.setText(QStringLiteral("reportTitle"), QStringLiteral("超声检查报告单"));
        // Picture1 … Picture6 are bound to the six files in order.
        for (int i = 0; i < pictureFiles.size(); ++i)
            report.setPictureFile(QStringLiteral("Picture%1").arg(i + 1), pictureFiles[i]);
        // The ReportTitle1 band tag is set to the picture count, 6.
        report.setBandTag(QStringLiteral("ReportTitle1"), int(pictureFiles.size()));
        return report;
    }

    sd::ReportLayout layout(const sd::ReportTemplate &report) const
    {
        // Lays the report out with the current time. value() is taken without checking the result.
        return sd::ReportLayout::build(report, records, QDateTime::currentDateTime()).value();
    }
};

// Built on first use and shared by all benchmarks, so the pictures are made once. The first
// benchmark's first iteration pays for building it unless main has already called it.
Sample &sample()
{
    static Sample instance;
    return instance;
}

void BM_LoadTemplateAndPictures(benchmark::State &state)
{
    // Each iteration reads the template and fills it anew.
    for (auto _ : state)
        benchmark::DoNotOptimize(sample().load());
}
BENCHMARK(BM_LoadTemplateAndPictures)->Unit(benchmark::kMillisecond);

void BM_Layout(benchmark::State &state)
{
    // The template is read once outside the loop, so only the layout is timed.
    const sd::ReportTemplate report = sample().load();
    for (auto _ : state)
        benchmark::DoNotOptimize(sample().layout(report));
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);

void BM_ExportPdf(benchmark::State &state)
{
    // Each iteration overwrites the same PDF. The bytes counter reports the last file's size.
    const sd::ReportLayout layout = sample().layout(sample().load());
    const QString file = sample().dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        const sd::Status status = sd::ReportExporter::exportPdf(layout, file);
        if (!status.ok())
            state.SkipWithError(qPrintable(status.error().logText()));
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond);

void BM_LoadLayoutExportPdf(benchmark::State &state)
{
    // Times the whole path per iteration: reading the template, layout and PDF export.
    const QString file = sample().dir.filePath(QStringLiteral("full.pdf"));
    for (auto _ : state) {
        const sd::ReportLayout layout = sample().layout(sample().load());
        benchmark::DoNotOptimize(sd::ReportExporter::exportPdf(layout, file).ok());
    }
}
BENCHMARK(BM_LoadLayoutExportPdf)->Unit(benchmark::kMillisecond);

void BM_ExportJpeg200Dpi(benchmark::State &state)
{
    const sd::ReportLayout layout = sample().layout(sample().load());
    const QString file = sample().dir.filePath(QStringLiteral("PrtFmt.jpg"));
    for (auto _ : state) {
        // Exports page 0 of the layout as a JPEG, overwriting the same file each time.
        const sd::Status status = sd::ReportExporter::exportJpeg(layout, 0, file);
        if (!status.ok())
            state.SkipWithError(qPrintable(status.error().logText()));
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_ExportJpeg200Dpi)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // QGuiApplication provides the fonts and painting the pictures and exports need.
    QGuiApplication app(argc, argv);
    const QString keep = qEnvironmentVariable("SONODESK_REPORT_SAMPLE_DIR");
    // When SONODESK_REPORT_SAMPLE_DIR is set, a sample PDF and page JPEG are written there before
    // the benchmarks run. Their results are not checked.
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        const sd::ReportLayout layout = sample().layout(sample().load());
        sd::ReportExporter::exportPdf(layout, keep + QStringLiteral("/a4-sample.pdf"));
        sd::ReportExporter::exportJpeg(layout, 0, keep + QStringLiteral("/PrtFmt.jpg"));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
