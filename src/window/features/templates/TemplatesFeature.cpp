/*
 * Sets up the general template tree when the feature is attached. It creates a SQL template
 * repository over the data module's template connection and a TemplateFeature on the right panel's
 * template-terms page, parented to the window. It hooks the panel's reconnect and the data
 * module's reload request to the data module, adds the tree to the report controls, and provides
 * the TemplateFeature to later features. The settings it declares are the template keys.
 */
#include "window/features/templates/TemplatesFeature.h"

#include "app/Station.h"
#include "app/Tdm.h"
#include "report/SqlTemplateRepository.h"
#include "report/TemplateFeature.h"
#include "report/TemplateTreePanel.h"
#include "window/ReportControls.h"
#include "window/RightPanel.h"
#include "window/Tmainform.h"
#include "report/EditorKeys.h"
#include "app/SettingDeclarations.h"

#include <QTreeWidget>

namespace sd {

void TemplatesFeature::declareSettings(SettingsRegistry &registry) const
{
    registry.add(templateKeys());
}

TemplatesFeature::TemplatesFeature() = default;

// The station assembly destroys the window (and the tree) before its features.
TemplatesFeature::~TemplatesFeature() = default;

void TemplatesFeature::attach(FeatureContext &context)
{
    Tdm &dm = context.dm;
    Tmainform &window = context.window;
    // The repository is owned here, and the TemplateFeature only gets its raw pointer; this works
    // because the window and the tree are destroyed before this feature.
    m_repository = std::make_unique<SqlTemplateRepository>(dm.modconnect());
    m_templates = new TemplateFeature(&context.station.settings(), window.rightPanel()->page(RightPanel::TemplateTerms),
                                      window.startupSettings().value(editorKeys().richWidth), &window);
    // The lambda holds the data module by reference, so the data module must outlive the panel.
    m_templates->panel()->setReconnect([&dm] { dm.reopenTemplate(); });
    // The panel is the receiver context, so this connection goes away with the panel.
    QObject::connect(&dm, &Tdm::templateTreeReloadRequested, m_templates->panel(), &TemplateTreePanel::LoadTemplateRoots);
    m_templates->setRepository(m_repository.get());
    // The template tree is a report control: the print lock closes it.
    window.reportControls().add(m_templates->panel()->treeView());
    context.provide(m_templates.data());
}

} // namespace sd
