#pragma once

#include "window/StationFeature.h"

#include <QPointer>

namespace sd {

class TodayListWiring;

// "当日列表" on the right panel: the room's records of the chosen days, opened through
// the record lifecycle (RecordOpener). Provides TodayListController.
class TodayListFeature : public StationFeature
{
public:
    QString name() const override { return QStringLiteral("当日列表"); }
    void attach(FeatureContext &context) override;

private:
    QPointer<TodayListWiring> m_wiring;
};

} // namespace sd
