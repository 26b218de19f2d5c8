/*
 * Builds the transfer dialog: a list of target queues and a priority box, both filled from the
 * repository, and a transfer button that moves entry m_zdlid. m_queues holds the id and name of
 * each list row in the same order, so a row index gives the queue id. Picking a queue sets the
 * priority to that queue's default when there is one. transfer checks both choices, calls the
 * repository and accepts the dialog only on success.
 */
#include "window/features/queue/TZhuanZhenForm.h"

#include "app/Messages.h"
#include "app/WidgetNames.h"
#include "flow/QueueRepository.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

TZhuanZhenForm::TZhuanZhenForm(QueueRepository &repository, int zdlid, QWidget *parent)
    : QDialog(parent), m_repository(repository), m_zdlid(zdlid), m_queueList(new QListWidget(this)), m_priority(new QComboBox(this))
{
    nameWidget(this, QStringLiteral("TZhuanZhenForm"), QStringLiteral("转诊"));
    setWindowTitle(QStringLiteral("转诊"));
    nameWidget(m_queueList, QStringLiteral("lb_DuiLie"), QStringLiteral("队列"));
    nameWidget(m_priority, QStringLiteral("cb_YouXianJi"), QStringLiteral("优先级"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_queueList);
    layout->addWidget(m_priority);
    auto *buttons = new QHBoxLayout;
    QPushButton *move = namedButton(this, QStringLiteral("Bt_ZhuanZhen"), QStringLiteral(" 转诊"));
    QPushButton *cancel = namedButton(this, QStringLiteral("Bt_Cancel"), QStringLiteral("取消"));
    buttons->addStretch();
    buttons->addWidget(move);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(move, &QPushButton::clicked, this, &TZhuanZhenForm::transfer);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Queues with empty names are skipped, and a repeated name keeps only its first id, so list
    // rows and m_queues stay aligned; for example (3,"A"), (5,"A"), (7,"") give one row "A" with
    // id 3.
    QStringList seen;
    for (const auto &[id, name] : m_repository.queues().valueOr({})) {
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.append(name);
        m_queues.append({id, name});
        m_queueList->addItem(name);
    }
    m_priority->addItems(m_repository.priorityNames().valueOr({}));
    connect(m_queueList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Ignores the -1 the list sends when it has no current row.
        if (row < 0 || row >= m_queues.size())
            return;
        const QString preset = m_repository.defaultPriorityName(m_queues.at(row).first).valueOr({});
        // An empty or failed default lookup leaves the priority choice unchanged.
        if (!preset.isEmpty())
            m_priority->setCurrentText(preset);
    });
    // Selecting the first row after the connect fires the handler above, so the first queue's
    // default priority is shown from the start.
    if (m_queueList->count() > 0)
        m_queueList->setCurrentRow(0);
}

void TZhuanZhenForm::transfer()
{
    const int row = m_queueList->currentRow();
    if (row < 0 || row >= m_queues.size()) {
        Messages::warning(QStringLiteral("请选择要转诊的队列"));
        return;
    }
    // The priority name is mapped back to its id; a failed lookup gives -1 and stops the transfer
    // with a warning.
    const int yxid = m_repository.priorityId(m_priority->currentText()).valueOr(-1);
    if (yxid < 0) {
        Messages::warning(QStringLiteral("请和选择优先级"));
        return;
    }
    Result<int> moved = m_repository.transfer(m_zdlid, m_queues.at(row).first, yxid);
    // On failure the dialog stays open so the user can try another choice.
    if (!moved) {
        Messages::critical(moved.error().userText() + QLatin1Char('\n') + moved.error().detail);
        return;
    }
    Messages::information(QStringLiteral("转诊成功!"));
    accept();
}

} // namespace sd
