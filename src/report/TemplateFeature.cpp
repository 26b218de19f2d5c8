#include "report/TemplateFeature.h"

#include "report/TemplateInserter.h"
#include "report/TemplateSettings.h"
#include "report/TemplateTree.h"
#include "report/TemplateTreePanel.h"
#include "report/Tmodform.h"

#include <QLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sd {

TemplateFeature::TemplateFeature(TSystemParams *settings, QWidget *templateTab, int richWidth, QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<TemplateSettings>(settings))
    , m_tree(std::make_unique<TemplateTree>(nullptr))
{
    m_inserter = new TemplateInserter(nullptr, m_settings.get(), this);
    // The template window is a top-level window of its own; it lives as long as this.
    m_window = new Tmodform(m_inserter, m_settings.get(), richWidth, templateTab ? templateTab->window() : nullptr);
    m_window->setWindowFlag(Qt::Window, true);
    m_panel = new TemplateTreePanel(m_tree.get(), m_inserter, m_settings.get(), m_window);

    // The tab "模板术语" holds sub-tabs; "通用" is the general tree's.
    if (templateTab) {
        auto *subTabs = templateTab->findChild<QTabWidget *>(QStringLiteral("PageControl_MoBan"));
        if (!subTabs) {
            auto *layout = templateTab->layout() ? templateTab->layout() : new QVBoxLayout(templateTab);
            layout->setContentsMargins(0, 0, 0, 0);
            subTabs = new QTabWidget(templateTab);
            subTabs->setObjectName(QStringLiteral("PageControl_MoBan"));
            subTabs->setAccessibleName(QStringLiteral("模板术语"));
            layout->addWidget(subTabs);
        }
        subTabs->insertTab(0, m_panel, QStringLiteral("通用"));
        subTabs->setCurrentIndex(0);
    }
    connect(m_inserter, &TemplateInserter::reportWritten, this, &TemplateFeature::reportWritten);
}

TemplateFeature::~TemplateFeature()
{
    // The panel may sit on a tab that outlives this; it must not outlive the tree.
    if (m_panel)
        delete m_panel.data();
    if (m_window)
        delete m_window.data();
}

void TemplateFeature::setRepository(TemplateRepository *repository)
{
    m_tree->setRepository(repository);
    m_inserter->setRepository(repository);
    m_panel->LoadTemplateRoots();
}

void TemplateFeature::setReportDocuments(QTextDocument *findings, QTextDocument *impression)
{
    m_inserter->setReportDocuments(findings, impression);
}

} // namespace sd
