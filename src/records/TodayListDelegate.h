#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace sd {

// Paints the today list's cells: row colours by printed state and selection, the name
// cell by the two room marks, narrowed by two status pictures drawn at its right end on
// the tooltip colour (capture picture at the far right, writing picture left of it).
// Reads TodayListModel's roles; the name column is the model's nameColumn().
class TodayListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TodayListDelegate(QObject *parent = nullptr);

    // Pictures from the station's resource/ folder; a missing file draws nothing.
    void loadIcons(const QString &resourceFolder);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QPixmap m_captureOn;
    QPixmap m_captureOff;
    QPixmap m_writingOn;
    QPixmap m_writingOff;
};

} // namespace sd
