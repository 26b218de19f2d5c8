#pragma once

#include "window/StationFeature.h"

namespace sd {

// Report titles and formats: the status-bar pickers "报告格式" and "报告标题", the title
// menu and "修改报告格式"; a shown record's stored format. Provides PrintSetupWiring.
class PrintSetupFeature : public StationFeature
{
public:
    QString name() const override { return QStringLiteral("报告格式"); }
    void attach(FeatureContext &context) override;
};

} // namespace sd
