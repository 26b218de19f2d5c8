/*
 * Builds the general template panel: a row of boxes and buttons, a normal-part check list that
 * stays hidden until asked for, and a tree of template nodes, all wired to TemplateTree,
 * TemplateInserter, TemplateSettings and the optional Tmodform window. Each tree item keeps its
 * node's zid, and the rest of the panel reads the zid back from the item. Selecting an item
 * reloads that item's children, and double-clicking it hands its zid to the inserter. The "追加" box
 * and the window's own box mirror each other, and each side blocks its own signals so that a
 * change does not echo back. The tree stays empty until LoadTemplateRoots runs, and the
 * constructor does not call it.
 */
#include "report/TemplateTreePanel.h"

#include "report/ExamPartText.h"
#include "report/TemplateInserter.h"
#include "report/TemplateSettings.h"
#include "report/TemplateTree.h"
#include "report/Tmodform.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sd {

namespace {

// The zid lives in column 0 under this role and is read back with toInt, so an item without it
// yields zid 0.
constexpr int zidRole = Qt::UserRole;

// Adds one item per node in the order given, so TemplateTree's sorting is kept; a null parent puts
// the items at the top level of tree. Only the nodes themselves are added, not their children.
void addNodes(QTreeWidget *tree, QTreeWidgetItem *parent, const QList<TemplateNode> &nodes)
{
    for (const TemplateNode &node : nodes) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, node.caption);
        item->setData(0, zidRole, node.zid);
    }
}

} // namespace

TemplateTreePanel::TemplateTreePanel(TemplateTree *tree, TemplateInserter *inserter, TemplateSettings *settings,
                                     Tmodform *window, QWidget *parent)
    : QWidget(parent)
    , m_templates(tree)
    , m_inserter(inserter)
    , m_settings(settings)
    , m_window(window)
{
    setObjectName(QStringLiteral("TemplateTreePanel"));
    setAccessibleName(QStringLiteral("通用"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *boxes = new QHBoxLayout();
    m_append = new QCheckBox(QStringLiteral("追加"), this);
    m_append->setObjectName(QStringLiteral("CB_ModInsertAddToLast"));
    // The initial states are set before the toggled connections below exist, so building the panel
    // writes nothing back to the settings.
    m_append->setChecked(m_settings->appendMode());
    m_showWindow = new QCheckBox(QStringLiteral("显示窗口"), this);
    m_showWindow->setObjectName(QStringLiteral("CB_ShowModTreeFrom"));
    m_showWindow->setChecked(m_settings->showWindow());
    m_impressionOnly = new QCheckBox(QStringLiteral("仅使用诊断结论"), this);
    m_impressionOnly->setObjectName(QStringLiteral("CB_OnlyZhenDuan"));
    auto *reload = new QPushButton(QStringLiteral("R"), this);
    reload->setObjectName(QStringLiteral("BTN_ReloadMod"));
    reload->setAccessibleName(QStringLiteral("重新加载模板"));
    auto *normal = new QPushButton(QStringLiteral("正常部位"), this);
    normal->setObjectName(QStringLiteral("BTN_NormalParts"));
    boxes->addWidget(m_append);
    boxes->addWidget(m_showWindow);
    boxes->addWidget(m_impressionOnly);
    boxes->addStretch();
    boxes->addWidget(normal);
    boxes->addWidget(reload);
    layout->addLayout(boxes);

    m_normalPanel = new QWidget(this);
    m_normalPanel->setObjectName(QStringLiteral("Panel_NormalParts"));
    m_normalPanel->setFixedHeight(150);
    auto *normalLayout = new QVBoxLayout(m_normalPanel);
    m_normalParts = new QListWidget(m_normalPanel);
    m_normalParts->setObjectName(QStringLiteral("CLB_NormalParts"));
    m_normalParts->setAccessibleName(QStringLiteral("正常部位"));
    auto *normalButtons = new QHBoxLayout();
    auto *ok = new QPushButton(QStringLiteral("确定"), m_normalPanel);
    ok->setObjectName(QStringLiteral("BTN_NormalOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), m_normalPanel);
    cancel->setObjectName(QStringLiteral("BTN_NormalCancel"));
    normalButtons->addStretch();
    normalButtons->addWidget(ok);
    normalButtons->addWidget(cancel);
    normalLayout->addWidget(m_normalParts);
    normalLayout->addLayout(normalButtons);
    // Opened by "正常部位" and hidden again by "取消", by OK, and on every show of the panel.
    m_normalPanel->hide();
    layout->addWidget(m_normalPanel);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView_mod"));
    m_tree->setAccessibleName(QStringLiteral("模板术语"));
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree, 1);

    // Children are loaded lazily each time the current item changes, by mouse or keyboard, and
    // every change replaces the item's earlier children.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { LoadTemplateChildren(current); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { TreeView_modDblClick(item); });
    connect(reload, &QPushButton::clicked, this, [this] { BTN_ReloadClick(); });
    connect(normal, &QPushButton::clicked, this, [this] { BTN_NormalPartsClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { BTN_NormalOkClick(); });
    // Cancel only hides the list; the next "正常部位" click clears and refills it.
    connect(cancel, &QPushButton::clicked, m_normalPanel, &QWidget::hide);
    // Writes the setting and pushes the state to the window; setAppendChecked blocks the window's
    // box, so its appendToggled does not come back here.
    connect(m_append, &QCheckBox::toggled, this, [this](bool on) {
        m_settings->setAppendMode(on);
        if (m_window)
            m_window->setAppendChecked(on);
    });
    if (m_window) {
        // The window has already written the setting itself, so the blocker stops this box from
        // writing it again or sending the state back.
        connect(m_window, &Tmodform::appendToggled, this, [this](bool on) {
            const QSignalBlocker blocker(m_append);
            m_append->setChecked(on);
        });
    }
    connect(m_showWindow, &QCheckBox::toggled, this, [this](bool on) { m_settings->setShowWindow(on); });
    connect(m_impressionOnly, &QCheckBox::toggled, this, [this](bool on) { m_inserter->setImpressionOnly(on); });
    // The inserter owns the impression-only flag: the box sets it, and the change comes back
    // through showImpressionOnly, which blocks the box so that it does not re-enter
    // setImpressionOnly.
    connect(m_inserter, &TemplateInserter::impressionOnlyChanged, this, [this](bool on) { showImpressionOnly(on); });
    showImpressionOnly(m_inserter->impressionOnly());
}

void TemplateTreePanel::LoadTemplateRoots()
{
    // Clearing deletes every item and makes the current item null; LoadTemplateChildren ignores
    // the resulting null.
    m_tree->clear();
    const Result<QList<TemplateNode>> roots = m_templates->roots();
    // On an error the tree is left empty and no message is shown.
    if (roots.ok())
        addNodes(m_tree, nullptr, roots.value());
}

void TemplateTreePanel::LoadTemplateChildren(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const Result<QList<TemplateNode>> children = m_templates->children(item->data(0, zidRole).toInt());
    // Old children are removed even when the query failed, so a failing node shows no children.
    // Without this step, repeated selections would stack duplicate children.
    qDeleteAll(item->takeChildren());
    if (children.ok())
        addNodes(m_tree, item, children.value());
}

// Runs from showEvent, so the normal-part list never stays open across tab switches.
void TemplateTreePanel::tabShown()
{
    m_normalPanel->hide();
    showImpressionOnly(m_inserter->impressionOnly());
}

void TemplateTreePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tabShown();
}

void TemplateTreePanel::TreeView_modDblClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // Read before the rebuild below: LoadTemplateRoots deletes every item, item included, so
    // reading it afterwards would touch freed memory.
    const int zid = item->data(0, zidRole).toInt();
    if (m_templates->countDoubleClick())
        LoadTemplateRoots();
    m_inserter->insertTemplate(zid);
}

void TemplateTreePanel::BTN_ReloadClick()
{
    // The optional reconnect runs first, so the roots are read over the fresh connection.
    if (m_reconnect)
        m_reconnect();
    LoadTemplateRoots();
}

void TemplateTreePanel::BTN_NormalPartsClick()
{
    m_normalParts->clear();
    // With no part-text source an empty string is split. Every part starts checked, so OK without
    // changes takes them all.
    const QStringList parts = splitExamParts(m_partText ? m_partText() : QString());
    for (const QString &part : parts) {
        auto *item = new QListWidgetItem(part, m_normalParts);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    m_normalPanel->show();
}

void TemplateTreePanel::BTN_NormalOkClick()
{
    m_normalPanel->hide();
    QStringList checked;
    for (int row = 0; row < m_normalParts->count(); ++row) {
        if (m_normalParts->item(row)->checkState() == Qt::Checked)
            checked.append(m_normalParts->item(row)->text());
    }
    // Nothing checked means nothing is inserted.
    if (!checked.isEmpty())
        m_inserter->insertNormalParts(checked);
}

void TemplateTreePanel::showImpressionOnly(bool on)
{
    const QSignalBlocker blocker(m_impressionOnly);
    m_impressionOnly->setChecked(on);
    // Red while on; off, the caption is in the theme's text colour (white was unreadable
    // on a light theme).
    m_impressionOnly->setStyleSheet(on ? QStringLiteral("color: rgb(255,0,0);") : QString());
}

} // namespace sd
