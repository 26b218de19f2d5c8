/*
 * Builds a captioned box of checkable thumbnails and reports which files are checked or current.
 * setFiles rebuilds the rows, retitles the box through the caption function and hands the same
 * list to the thumbnail loader. The loader's thumbnailReady signal then fills icons by row index,
 * so row order must match the list order passed to load. Each row shows only the file name but
 * keeps the full path under Qt::UserRole, and checkedFiles, currentFile and the double-click
 * signal all read that role.
 */
#include "window/features/pacsoutput/PictureChecklist.h"

#include "capture/CaptureBuffer.h"
#include "capture/ThumbnailLoader.h"
#include "app/WidgetNames.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

// The title starts as caption(0), before any files are set.
PictureChecklist::PictureChecklist(const QString &objectName, std::function<QString(int)> caption, QWidget *parent)
    : QGroupBox(caption(0), parent)
    , m_caption(std::move(caption))
{
    setObjectName(objectName);
    m_loader = new ThumbnailLoader(this);
    pictures = new QListWidget(this);
    pictures->setObjectName(objectName + QStringLiteral("_Pictures"));
    pictures->setViewMode(QListView::IconMode);
    pictures->setIconSize(QSize(CaptureBuffer::thumbnailWidth, CaptureBuffer::thumbnailHeight));
    pictures->setResizeMode(QListView::Adjust);
    pictures->setMovement(QListView::Static);
    pictures->setUniformItemSizes(true);
    auto all = new QPushButton(QStringLiteral("全选"), this);
    nameWidget(all, objectName + QStringLiteral("_SelectAll"), QStringLiteral("全选"));
    auto none = new QPushButton(QStringLiteral("全不选"), this);
    nameWidget(none, objectName + QStringLiteral("_SelectNone"), QStringLiteral("全不选"));
    auto buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    auto layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(pictures, 1);

    connect(all, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(none, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    connect(pictures, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { Q_EMIT viewRequested(item->data(Qt::UserRole).toString()); });
    // A null image or an index with no row leaves that row without an icon.
    connect(m_loader, &ThumbnailLoader::thumbnailReady, this, [this](int index, const QImage &thumbnail) {
        if (QListWidgetItem *item = pictures->item(index); item && !thumbnail.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
    });
}

void PictureChecklist::setFiles(const QStringList &files)
{
    // Kept exactly as given, duplicates included, for files().
    m_files = files;
    pictures->clear();
    for (const QString &file : files) {
        auto item = new QListWidgetItem(QFileInfo(file).fileName(), pictures);
        item->setData(Qt::UserRole, file);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // Every cell is the thumbnail size plus 8 by 24 pixels, matching the uniform item sizes
        // set in the constructor.
        item->setSizeHint(QSize(CaptureBuffer::thumbnailWidth + 8, CaptureBuffer::thumbnailHeight + 24));
    }
    // For example, three files give the title caption(3), and an empty list gives caption(0)
    // again.
    setTitle(m_caption(int(files.size())));
    m_loader->load(files);
}

QStringList PictureChecklist::checkedFiles() const
{
    QStringList files;
    // Paths come back in row order, which is the order given to setFiles.
    for (int index = 0; index < pictures->count(); ++index) {
        if (pictures->item(index)->checkState() == Qt::Checked)
            files.append(pictures->item(index)->data(Qt::UserRole).toString());
    }
    return files;
}

void PictureChecklist::setAllChecked(bool checked)
{
    for (int index = 0; index < pictures->count(); ++index)
        pictures->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QString PictureChecklist::currentFile() const
{
    const QListWidgetItem *item = pictures->currentItem();
    // With no current row this returns an empty string, so callers can test for isEmpty.
    return item ? item->data(Qt::UserRole).toString() : QString();
}

} // namespace sd
