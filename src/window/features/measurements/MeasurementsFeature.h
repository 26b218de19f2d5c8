#pragma once

#include "window/StationFeature.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace sd {

class MeasurementCatalogue;
class MeasurementItemsTab;
class MeasurementPage;
class MeasurementRecord;
class TCLGridEdit;
class TCLnormalForm;
class TCeliangForm;

// Measurements: the items of the right-hand tab "测量" that write the measurement line
// into the memo "测量文本", the measurement grid and the Word tables of the page "测量",
// stored with the record; the normal-values window, the table library "超声测量", the
// grid templates' maintenance "测量表格维护" and the menu commands.
class MeasurementsFeature : public StationFeature
{
public:
    MeasurementsFeature();
    ~MeasurementsFeature() override;

    QString name() const override { return QStringLiteral("测量"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void attach(FeatureContext &context) override;
    void windowClosing() override;

private:
    void showNormalValues(const QString &picture, QWidget *owner);

    std::unique_ptr<MeasurementCatalogue> m_catalogue;
    QPointer<MeasurementItemsTab> m_items;
    QPointer<MeasurementPage> m_page;
    QPointer<MeasurementRecord> m_record;
    QPointer<TCLnormalForm> m_normalValues;
    QPointer<TCeliangForm> m_library;
    QPointer<TCLGridEdit> m_gridEdit;
};

} // namespace sd
