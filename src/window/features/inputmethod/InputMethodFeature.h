#pragma once

#include "window/StationFeature.h"

namespace sd {

// The user's input method: "输入法设置" (settings menu, editor tool bar and menu), the
// logged-in user's stored choice applied at start and after a user switch.
class InputMethodFeature : public StationFeature
{
public:
    QString name() const override { return QStringLiteral("输入法"); }
    void attach(FeatureContext &context) override;
};

} // namespace sd
