#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace sd {

class TemplateInserter;
class TemplateSettings;
class TemplateTree;
class Tmodform;

// The general template tree of the right-hand panel ("模板术语" / "通用"): the tree, the
// boxes "追加", "显示窗口" and "仅使用诊断结论", the reload button "R" and the normal-part
// shortcut "正常部位" with its check list. A thin form over TemplateTree and
// TemplateInserter; the main window places it on its tab.
class TemplateTreePanel : public QWidget
{
    Q_OBJECT

public:
    TemplateTreePanel(TemplateTree *tree, TemplateInserter *inserter, TemplateSettings *settings,
                      Tmodform *window, QWidget *parent = nullptr);

    // The record's part text (the patient panel's), read when "正常部位" opens.
    void setPartTextSource(std::function<QString()> source) { m_partText = std::move(source); }
    // Closes and reopens the template connection (the data module's); run by "R".
    void setReconnect(std::function<void()> reconnect) { m_reconnect = std::move(reconnect); }

    // `LoadTemplateRoots`.
    void LoadTemplateRoots();
    // `LoadTemplateChildren` for item.
    void LoadTemplateChildren(QTreeWidgetItem *item);
    // The tab was shown: hide the normal-part panel, show the impression-only flag.
    void tabShown();

    QTreeWidget *treeView() const { return m_tree; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void TreeView_modDblClick(QTreeWidgetItem *item);
    void BTN_ReloadClick();
    void BTN_NormalPartsClick();
    void BTN_NormalOkClick();
    void showImpressionOnly(bool on);

    TemplateTree *m_templates = nullptr;
    TemplateInserter *m_inserter = nullptr;
    TemplateSettings *m_settings = nullptr;
    Tmodform *m_window = nullptr;
    QTreeWidget *m_tree = nullptr;
    QCheckBox *m_append = nullptr;
    QCheckBox *m_showWindow = nullptr;
    QCheckBox *m_impressionOnly = nullptr;
    QWidget *m_normalPanel = nullptr;
    QListWidget *m_normalParts = nullptr;
    std::function<QString()> m_partText;
    std::function<void()> m_reconnect;
};

} // namespace sd
