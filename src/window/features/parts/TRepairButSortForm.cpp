/*
 * Reorder dialog for the parts. `reload` lists the part names and stores each part's zid in the
 * item's UserRole. Dragging items or pressing 倒序 changes the list order, and `store` sends the
 * zids in the shown order to PartCatalogue::reorder.
 */
#include "window/features/parts/TRepairButSortForm.h"

#include "app/Messages.h"
#include "report/PartCatalogue.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

TRepairButSortForm::TRepairButSortForm(PartCatalogue &catalogue, QWidget *parent)
    : QDialog(parent)
    , m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("TRepairButSortForm"));
    setWindowTitle(QStringLiteral("调整检查部位按钮顺序"));
    auto *layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lst_Parts"));
    m_list->setAccessibleName(QStringLiteral("检查部位顺序"));
    // InternalMove with MoveAction makes a drag move an item within the list instead of copying
    // it.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    auto *reverseButton = new QPushButton(QStringLiteral("倒序(&D)"), this);
    reverseButton->setObjectName(QStringLiteral("btn_Reverse"));
    auto *okButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    okButton->setObjectName(QStringLiteral("btn_ok"));
    auto *closeButton = new QPushButton(QStringLiteral("返回(&R)"), this);
    closeButton->setObjectName(QStringLiteral("btn_close"));
    buttons->addWidget(reverseButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    resize(320, 480);

    connect(reverseButton, &QPushButton::clicked, this, &TRepairButSortForm::reverse);
    connect(okButton, &QPushButton::clicked, this, [this] {
        if (store())
            accept();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TRepairButSortForm::reload()
{
    // The list is cleared before the query, so a failed read leaves it empty.
    m_list->clear();
    const Result<QList<ExamPart>> parts = m_catalogue.parts();
    if (!parts) {
        Messages::warning(parts.error().userText(), windowTitle(), this);
        return;
    }
    for (const ExamPart &part : parts.value()) {
        auto *item = new QListWidgetItem(part.name, m_list);
        // store reads the zid back from here, so parts with the same name still keep their own
        // positions.
        item->setData(Qt::UserRole, part.zid);
    }
}

QStringList TRepairButSortForm::shownOrder() const
{
    QStringList names;
    for (int row = 0; row < m_list->count(); ++row)
        names.append(m_list->item(row)->text());
    return names;
}

void TRepairButSortForm::reverse()
{
    QList<QListWidgetItem *> items;
    // Taking item 0 repeatedly and prepending each one reverses the order: A, B, C become C, B, A.
    // takeItem hands the items over and addItem gives them back to the list.
    while (m_list->count() > 0)
        items.prepend(m_list->takeItem(0));
    for (QListWidgetItem *item : std::as_const(items))
        m_list->addItem(item);
}

bool TRepairButSortForm::store()
{
    // Without the edit right, nothing is stored and the window stays open.
    if (m_editGuard && !m_editGuard())
        return false;
    QList<int> zids;
    for (int row = 0; row < m_list->count(); ++row)
        zids.append(m_list->item(row)->data(Qt::UserRole).toInt());
    // On failure the user is warned and the dialog stays open, so the order can be stored again.
    if (Status stored = m_catalogue.reorder(zids); !stored) {
        Messages::warning(stored.error().userText(), windowTitle(), this);
        return false;
    }
    return true;
}

} // namespace sd
