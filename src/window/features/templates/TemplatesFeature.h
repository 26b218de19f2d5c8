#pragma once

#include "window/StationFeature.h"

#include <QPointer>

#include <memory>

namespace sd {

class SqlTemplateRepository;
class TemplateFeature;

// The general template tree on "模板术语" / "通用" and the template window, read
// through the data module's template connection. Provides TemplateFeature.
class TemplatesFeature : public StationFeature
{
public:
    TemplatesFeature();
    ~TemplatesFeature() override;

    QString name() const override { return QStringLiteral("模板"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void attach(FeatureContext &context) override;

private:
    std::unique_ptr<SqlTemplateRepository> m_repository;
    QPointer<TemplateFeature> m_templates;
};

} // namespace sd
