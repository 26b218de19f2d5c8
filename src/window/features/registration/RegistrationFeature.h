#pragma once

#include "window/StationFeature.h"

namespace sd {

// The registration windows: "新病例" (also after a print, "打印后新建病例"), "登记列表",
// "快速列表" and "录入病人信息". Needs the record lifecycle; uses today's list and the
// print wiring when they are in the build. Provides RegistrationWiring (a calling
// program's registration is shown with it).
class RegistrationFeature : public StationFeature
{
public:
    QString name() const override { return QStringLiteral("登记"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void attach(FeatureContext &context) override;
};

} // namespace sd
