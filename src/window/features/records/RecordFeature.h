#pragma once

#include "window/StationFeature.h"

#include <memory>

namespace sd {

class RecordWiring;

// The examination record: the patient form, "新病例 ..." and "保存", the autosave, the
// lock pane, the first record after start-up, the record's part of the exit steps, and
// the room's capture and writing marks moving to the records it creates. Provides
// RecordWiring and the RecordLifecycle (also as the lists' RecordOpener).
class RecordFeature : public StationFeature
{
public:
    RecordFeature();
    ~RecordFeature() override;

    QString name() const override { return QStringLiteral("病例"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void prepare(FeaturePreparation &preparation) override;
    void attach(FeatureContext &context) override;

private:
    std::unique_ptr<RecordWiring> m_wiring;
};

} // namespace sd
