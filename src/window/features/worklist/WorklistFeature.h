#pragma once

#include "window/StationFeature.h"

namespace sd {

// The DICOM worklist: "登记" (SB_RegToWorkList) opens "设备登记(WorkList)" for the shown
// examination, and "WorkList(SCP)登记模块配置" edits the worklist service's settings
// (the service itself, sonodesk-worklist, is started at login). Needs the records
// feature's form and lifecycle.
class WorklistFeature : public StationFeature
{
public:
    QString name() const override { return QStringLiteral("WorkList"); }
    void attach(FeatureContext &context) override;
};

} // namespace sd
