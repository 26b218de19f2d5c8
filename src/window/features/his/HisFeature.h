#pragma once

#include "window/StationFeature.h"

#include <QPointer>

namespace sd {

class FeeCheckWiring;
class HisBridgeProvider;
class HisLookupWiring;
class HospitalWebServices;
class ViewerWiring;
class WebServiceWiring;

// The hospital's other systems: the HIS look-up through the HIS bridge (started by the
// station when "useHisPort" is on), the web services (result return, billing, the
// request-form calls), the fee-check program's share of a new record, and the viewers of
// the medical record, laboratory results and PACS. It provides HisLookupWiring (its
// hisFilled event) and WebServiceWiring to the features after it.
class HisFeature final : public StationFeature
{
public:
    HisFeature();
    ~HisFeature() override;

    QString name() const override { return QStringLiteral("HIS接口"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void attach(FeatureContext &context) override;
    void windowClosing() override;

    // The bridge the station starts: "HisBridge" in the station folder when it is a
    // program there, else "sonodesk-hisbridge" beside the station's own program.
    static QString bridgeProgram(const QString &stationFolder);

private:
    void startBridge(FeatureContext &context);

    QPointer<HisBridgeProvider> m_provider;
    QPointer<HisLookupWiring> m_lookup;
    QPointer<HospitalWebServices> m_services;
    QPointer<WebServiceWiring> m_webServices;
    QPointer<FeeCheckWiring> m_feeCheck;
    QPointer<ViewerWiring> m_viewers;
};

} // namespace sd
