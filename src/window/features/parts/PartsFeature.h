#pragma once

#include "window/StationFeature.h"

#include <QPointer>

#include <memory>

namespace sd {

class ExamItemsRepository;
class ExamPartsPanel;
class ExamPartsRecord;
class HospitalItemFields;
class PartCatalogue;
class Tjianchapartform;

// Examination parts: the part dialog "检查部位" behind the button "部位", the parts,
// count, fee and descriptors on the patient panel, and the item list `lv_part` of the
// combined request with its binding to the examination. Provides its ExamPartsRecord
// (the hospital interfaces load a combined request's items with
// loadItems(..., ItemLoad::Apply)).
class PartsFeature : public StationFeature
{
public:
    PartsFeature();
    ~PartsFeature() override;

    QString name() const override { return QStringLiteral("检查部位"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void attach(FeatureContext &context) override;
    void windowClosing() override;

private:
    std::unique_ptr<PartCatalogue> m_catalogue;
    std::unique_ptr<ExamItemsRepository> m_items;
    std::unique_ptr<HospitalItemFields> m_fields;
    QPointer<ExamPartsRecord> m_record;
    QPointer<ExamPartsPanel> m_panel;
    QPointer<Tjianchapartform> m_dialog;
};

} // namespace sd
