#pragma once

#include "window/StationFeature.h"

#include <QPointer>

#include <memory>

namespace sd {

class BillingItemSource;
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
// loadItems(..., ItemLoad::Apply)). Takes a BillingItemSource that a feature before it
// provides for the command "同步InterFace_itemFee表中的项目到ReportHelper脏器列表1中去",
// else reads the interface tables of the examination database.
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
    std::unique_ptr<BillingItemSource> m_billing; // the interface tables, when no feature provides one
    QPointer<ExamPartsRecord> m_record;
    QPointer<ExamPartsPanel> m_panel;
    QPointer<Tjianchapartform> m_dialog;
};

} // namespace sd
