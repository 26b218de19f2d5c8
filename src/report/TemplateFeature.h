#pragma once

#include "report/TemplateTreePanel.h"
#include "report/Tmodform.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QTextDocument;
class QWidget;

namespace sd {

class TSystemParams;
class TemplateInserter;
class TemplateRepository;
class TemplateSettings;
class TemplateTree;

// The general templates as one piece for the main window: settings, tree, inserter,
// template window and the tree panel, placed on the sub-tab "通用" of the tab
// "模板术语". The main window creates it once, hands it the report editors' documents
// and the template repository (none while "model.udl" is missing or failed), and
// connects reportWritten to switching its report area to the findings view.
class TemplateFeature : public QObject
{
    Q_OBJECT

public:
    // templateTab: the page "模板术语"; richWidth: "/config/报告编辑器" "RichWidth".
    TemplateFeature(TSystemParams *settings, QWidget *templateTab, int richWidth, QObject *parent = nullptr);
    ~TemplateFeature() override;

    // The repository of the template connection (not owned); nullptr: no templates.
    void setRepository(TemplateRepository *repository);
    void setReportDocuments(QTextDocument *findings, QTextDocument *impression);

    TemplateSettings *settings() const { return m_settings.get(); }
    TemplateTree *tree() const { return m_tree.get(); }
    TemplateInserter *inserter() const { return m_inserter; }
    Tmodform *window() const { return m_window; }
    TemplateTreePanel *panel() const { return m_panel; }

Q_SIGNALS:
    void reportWritten();

private:
    std::unique_ptr<TemplateSettings> m_settings;
    std::unique_ptr<TemplateTree> m_tree;
    TemplateInserter *m_inserter = nullptr;
    // Owned, though parented to the main window's widgets (which may go first).
    QPointer<Tmodform> m_window;
    QPointer<TemplateTreePanel> m_panel;
};

} // namespace sd
