#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace sd {

// Draws a cell in the plain selected state (selected, not the focused cell) green with
// white text; every other cell as the model colours it. GUI thread.
class ConfirmationGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor selectedBackground() { return QColor(58, 158, 94); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace sd
