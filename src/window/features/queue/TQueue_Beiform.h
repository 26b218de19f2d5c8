#pragma once

#include <QDialog>

class QComboBox;

namespace sd {

class QueueRepository;

// "工作队列-备注": the remark of a queue entry, typed or chosen from the canned remarks
// (queue_WorkLister_BeiZhu); its pop-up saves or deletes a canned remark. Modal.
class TQueue_Beiform : public QDialog
{
    Q_OBJECT

public:
    TQueue_Beiform(QueueRepository &repository, QWidget *parent = nullptr);
    QString remark() const;

private:
    void reload();

    QueueRepository &m_repository;
    QComboBox *m_remark;
};

} // namespace sd
