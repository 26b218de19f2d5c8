#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class QComboBox;
class QListWidget;

namespace sd {

class QueueRepository;

// "转诊": moves a queue entry to another queue with a priority; its queue number stays.
// Modal; accepted after "转诊成功!".
class TZhuanZhenForm : public QDialog
{
    Q_OBJECT

public:
    TZhuanZhenForm(QueueRepository &repository, int zdlid, QWidget *parent = nullptr);

private:
    void transfer();

    QueueRepository &m_repository;
    int m_zdlid;
    QList<QPair<int, QString>> m_queues;
    QListWidget *m_queueList;
    QComboBox *m_priority;
};

} // namespace sd
