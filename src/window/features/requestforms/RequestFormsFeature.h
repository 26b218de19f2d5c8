#pragma once

#include "window/StationFeature.h"

#include <QPointer>

namespace sd {

class RequestFormsWiring;

// The request forms and paper forms: the page "申请单列表" below the pictures, its
// commands, the scanner and document camera commands (also run by the hot keys), the
// request forms' share of a HIS fill and of opening a record. It provides
// RequestFormPanel to the features after it (the queue, the record search).
class RequestFormsFeature final : public StationFeature
{
public:
    RequestFormsFeature();
    ~RequestFormsFeature() override;

    QString name() const override { return QStringLiteral("申请单"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void attach(FeatureContext &context) override;

private:
    QPointer<RequestFormsWiring> m_wiring;
};

} // namespace sd
