/*
 * Paints confirmation grid cells: a cell selected but without focus gets the green fill with
 * white, left-aligned text; every other cell is drawn by the base delegate with its selected flag
 * removed, so the model's done and open colours show even on the focused selected cell.
 */
#include "window/features/reportstates/ConfirmationGridDelegate.h"

#include <QPainter>

namespace sd {

void ConfirmationGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const bool plainSelected = (item.state & QStyle::State_Selected) && !(item.state & QStyle::State_HasFocus);
    if (!plainSelected) {
        // The row colours of the model, not the style's selection colour.
        item.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, item, index);
        return;
    }
    painter->save();
    painter->fillRect(item.rect, selectedBackground());
    painter->setPen(Qt::white);
    painter->setFont(item.font);
    // The text is inset 3 pixels on each side and ends in an ellipsis when it is wider.
    const QRect text = item.rect.adjusted(3, 0, -3, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      item.fontMetrics.elidedText(item.text, Qt::ElideRight, text.width()));
    painter->restore();
}

} // namespace sd
