#pragma once

#include "window/StationFeature.h"

namespace sd {

// Report preview and printing ("打印预览", "直接打印"), the fee confirmation and the
// print lock, with the title and format the print set-up chose. Provides PrintWiring.
class PrintingFeature : public StationFeature
{
public:
    QString name() const override { return QStringLiteral("打印"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void attach(FeatureContext &context) override;
};

} // namespace sd
