// Feeds arbitrary bytes to the report template reader and lays out what it read. Any
// crash, sanitizer report or hang is a fault; a template that is not one is an error.
#include "output/Fr3Reader.h"
#include "output/ReportLayout.h"
#include "output/ReportRecords.h"
#include "output/ReportTemplate.h"

#include <QGuiApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_fr3_reader";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const sd::Result<sd::ReportTemplate> report = sd::Fr3Reader::readData(input, QStringLiteral("fuzz.fr3"));
    if (!report)
        return 0;
    sd::ReportRecords records;
    records.setRecord(QStringLiteral("db"), {{QStringLiteral("name"), QStringLiteral("张三")}});
    (void)sd::ReportLayout::build(report.value(), records, QDateTime(QDate(2024, 1, 31), QTime(9, 5)));
    return 0;
}
