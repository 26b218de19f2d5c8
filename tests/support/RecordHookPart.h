#pragma once

#include "records/RecordPart.h"

#include <functional>

namespace sd::test {

// A record part made of functions: tests stand in for the station's form, editors,
// print images and format with it. An empty function is a share the part does not hold.
struct RecordHookPart : RecordPart
{
    std::function<PatientRecord()> readForm;
    std::function<void(const PatientRecord &)> showForm;
    std::function<ReportTexts()> readReportTexts;
    std::function<void(const ReportTexts &)> showReportTexts;
    std::function<PrintImages()> readPrintImages;
    std::function<void(const PrintImages &)> showPrintImages;
    std::function<QString()> reportFormat;

    int holds() const override
    {
        return (readForm || showForm ? Form : 0) | (readReportTexts || showReportTexts ? Texts : 0)
               | (readPrintImages || showPrintImages ? Images : 0) | (reportFormat ? Format : 0);
    }
    void read(PatientRecord &form) override
    {
        if (readForm)
            form = readForm();
    }
    void show(const PatientRecord &form) override
    {
        if (showForm)
            showForm(form);
    }
    void read(ReportTexts &texts) override
    {
        if (readReportTexts)
            texts = readReportTexts();
    }
    void show(const ReportTexts &texts) override
    {
        if (showReportTexts)
            showReportTexts(texts);
    }
    void read(PrintImages &images) override
    {
        if (readPrintImages)
            images = readPrintImages();
    }
    void show(const PrintImages &images) override
    {
        if (showPrintImages)
            showPrintImages(images);
    }
    void readReportFormat(QString &format) const override
    {
        if (reportFormat)
            format = reportFormat();
    }
};

} // namespace sd::test
