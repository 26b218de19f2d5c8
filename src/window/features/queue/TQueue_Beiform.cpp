/*
 * Builds the remark dialog: an editable combo box filled with the repository's canned remarks, OK
 * and Cancel buttons that close it, and a right-click menu on the box that saves or deletes a
 * canned remark. Each save or delete ends in reload, which refills the list but keeps what the
 * user has typed. The caller reads the result through remark once the dialog is closed. When a
 * repository call fails, a critical message shows its user text and detail.
 */
#include "window/features/queue/TQueue_Beiform.h"

#include "app/Messages.h"
#include "app/WidgetNames.h"
#include "flow/QueueRepository.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

TQueue_Beiform::TQueue_Beiform(QueueRepository &repository, QWidget *parent)
    : QDialog(parent), m_repository(repository), m_remark(new QComboBox(this))
{
    nameWidget(this, QStringLiteral("TQueue_Beiform"), QStringLiteral("工作队列-备注"));
    setWindowTitle(QStringLiteral("工作队列-备注"));
    m_remark->setEditable(true);
    nameWidget(m_remark, QStringLiteral("cb_BeiZhu"), QStringLiteral("备注"));
    m_remark->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_remark);
    auto *buttons = new QHBoxLayout;
    QPushButton *ok = namedButton(this, QStringLiteral("Bt_OK"), QStringLiteral("确定"));
    QPushButton *cancel = namedButton(this, QStringLiteral("Bt_Cancel"), QStringLiteral("取消"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_remark, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("保存当前备注信息")), &QAction::triggered, this, [this] {
            const QString text = m_remark->currentText();
            // Blank or whitespace-only text is not saved, and the order prompt is never shown.
            if (text.trimmed().isEmpty())
                return;
            bool accepted = false;
            // The order is asked as free text with "1" as the default and passed to addRemark as
            // typed; cancelling the prompt saves nothing.
            const QString order = QInputDialog::getText(this, QStringLiteral("工作队列-备注"), QStringLiteral("请输入排序序号"),
                                                        QLineEdit::Normal, QStringLiteral("1"), &accepted);
            if (!accepted)
                return;
            if (Status added = m_repository.addRemark(order, text); !added)
                Messages::critical(added.error().userText() + QLatin1Char('\n') + added.error().detail);
            reload();
        });
        connect(menu.addAction(QStringLiteral("删除")), &QAction::triggered, this, [this] {
            // Deletes the remark whose text is in the box now, whether it was typed or picked from
            // the list.
            if (Status removed = m_repository.deleteRemark(m_remark->currentText()); !removed)
                Messages::critical(removed.error().userText() + QLatin1Char('\n') + removed.error().detail);
            reload();
        });
        menu.exec(m_remark->mapToGlobal(at));
    });
    reload();
    // Leaves the edit field empty so the dialog opens with no remark chosen.
    m_remark->setCurrentText(QString());
}

void TQueue_Beiform::reload()
{
    // Clearing the box also clears its edit text, so the typed text is kept here and put back
    // after the refill; if remarks() fails, the list stays empty.
    const QString typed = m_remark->currentText();
    m_remark->clear();
    m_remark->addItems(m_repository.remarks().valueOr({}));
    m_remark->setCurrentText(typed);
}

QString TQueue_Beiform::remark() const
{
    return m_remark->currentText();
}

} // namespace sd
