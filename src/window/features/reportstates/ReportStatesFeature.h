#pragma once

#include "window/StationFeature.h"

#include <QPointer>

namespace sd {

class ReportConfirmation;
class ReviewingDoctorPicker;
class TReportArchiveForm;
class TReportStateQueRenState;

// The report states beside printing: the reviewing-doctor picker (its right, the
// label's toggle, the print lock), "申请单确认状态查询" in the PACS menu with its window
// (fee confirmation through the file-transfer companion, the release of a printed
// report) and "报告存档", the PDF copies of the shown record's prints. Provides
// ReportConfirmation (the record search releases reports through it).
class ReportStatesFeature : public StationFeature
{
public:
    ReportStatesFeature();
    ~ReportStatesFeature() override;

    QString name() const override { return QStringLiteral("报告状态"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void attach(FeatureContext &context) override;
    void windowClosing() override;

private:
    void openConfirmation();
    void openArchive();

    FeatureContext *m_context = nullptr;
    QPointer<ReportConfirmation> m_confirmation;
    QPointer<ReviewingDoctorPicker> m_reviewing;
    QPointer<TReportStateQueRenState> m_confirmationWindow;
    QPointer<TReportArchiveForm> m_archiveWindow;
};

} // namespace sd
