/*
 * Paints each today-list cell by hand. Colours come from TodayListStyle by the row's printed flag
 * and selection, or, in the model's name column, by the capture and writing marks. The name cell
 * keeps two icon squares at its right end on the tooltip colour, draws the on or off picture in
 * each, and narrows the text to the space left of them. The text is elided at the right and drawn
 * with the model's alignment.
 */
#include "records/TodayListDelegate.h"

#include "records/TodayListModel.h"
#include "records/TodayListStyle.h"

#include <QDir>
#include <QPainter>

namespace sd {

namespace {

// Icon square in pixels, shrunk to the row height for lower rows.
constexpr int iconSide = 16;

} // namespace

TodayListDelegate::TodayListDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void TodayListDelegate::loadIcons(const QString &resourceFolder)
{
    // Each picture is loaded from the folder under TodayListStyle's file name; a failed load
    // leaves a null pixmap, which paint skips.
    const QDir folder(resourceFolder);
    m_captureOn.load(folder.filePath(TodayListStyle::captureIconFile(true)));
    m_captureOff.load(folder.filePath(TodayListStyle::captureIconFile(false)));
    m_writingOn.load(folder.filePath(TodayListStyle::writingIconFile(true)));
    m_writingOff.load(folder.filePath(TodayListStyle::writingIconFile(false)));
}

void TodayListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // For a model of another type the cast gives null, and every cell paints as a plain row.
    const auto *model = qobject_cast<const TodayListModel *>(index.model());
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QString text = index.data(Qt::DisplayRole).toString();
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    painter->save();
    QRect textRect = option.rect;
    TodayListStyle::CellColors colors = TodayListStyle::row(index.data(TodayListModel::PrintedRole).toBool(), selected);
    if (model && index.column() == model->nameColumn()) {
        const bool capture = index.data(TodayListModel::CaptureMarkRole).toBool();
        const bool writing = index.data(TodayListModel::WritingMarkRole).toBool();
        colors = TodayListStyle::nameCell(capture, writing);
        // Example: a 20-pixel row whose rect ends at x 299 gives side 16, a capture square at x
        // 284 to 299 placed 2 pixels below the top, a writing square at x 268 to 283, and text
        // ending at x 267.
        const int side = qMin(iconSide, option.rect.height());
        QRect captureRect(option.rect.right() - side + 1, option.rect.top() + (option.rect.height() - side) / 2, side, side);
        QRect writingRect = captureRect.translated(-side, 0);
        // The strip covers the full row height behind both squares, not only the pictures.
        painter->fillRect(QRect(writingRect.left(), option.rect.top(), 2 * side, option.rect.height()),
                          option.palette.color(QPalette::ToolTipBase));
        const QPixmap &capturePicture = capture ? m_captureOn : m_captureOff;
        const QPixmap &writingPicture = writing ? m_writingOn : m_writingOff;
        if (!capturePicture.isNull())
            painter->drawPixmap(captureRect, capturePicture);
        if (!writingPicture.isNull())
            painter->drawPixmap(writingRect, writingPicture);
        textRect.setRight(writingRect.left() - 1);
    }
    // Only the text part gets the cell colour, so the icon strip keeps the tooltip colour.
    painter->fillRect(textRect, colors.background);
    painter->setPen(colors.text);
    painter->setFont(option.font);
    // A zero alignment falls back to left and vertically centred. The text has 2 pixels of padding
    // on each side, hence the 4 taken off for eliding, clamped at 0 for narrow columns.
    painter->drawText(textRect.adjusted(2, 0, -2, 0), int(alignment ? alignment : Qt::AlignLeft | Qt::AlignVCenter),
                      option.fontMetrics.elidedText(text, Qt::ElideRight, qMax(0, textRect.width() - 4)));
    painter->restore();
}

} // namespace sd
