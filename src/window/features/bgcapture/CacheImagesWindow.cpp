/*
 * Lists the pictures of the station's background-capture cache folder as checkable thumbnails and
 * lets the user delete them or copy them into the shown examination through BackgroundCapture.
 * reload() reads the folder into m_files and rebuilds the list, whose rows keep the same order as
 * m_files. ThumbnailLoader then fills in icons by row index, off the GUI thread. Every delete goes
 * through removeFiles(), which confines each path to the cache folder, and every change to the
 * folder ends with reload() so the list matches the disk.
 */
#include "window/features/bgcapture/CacheImagesWindow.h"

#include "app/Messages.h"
#include "capture/CaptureBuffer.h"
#include "capture/PictureTransfer.h"
#include "capture/ThumbnailLoader.h"
#include "app/WidgetNames.h"
#include "window/features/bgcapture/BackgroundCapture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

namespace {

// The window title, which is also the title of every warning this window shows.
const QString title = QStringLiteral("后台图像");

} // namespace

QString CacheImagesWindow::groupCaption(int count)
{
    // For example, a count of 12 gives "缓冲区图片 共( 12 幅)". The caption is set to 0 at construction
    // and to the file count on each reload.
    return QStringLiteral("缓冲区图片 共( %1 幅)").arg(count);
}

CacheImagesWindow::CacheImagesWindow(BackgroundCapture &capture, QWidget *parent)
    : QDialog(parent)
    , m_capture(capture)
{
    setObjectName(QStringLiteral("THouTaiCapImgForm"));
    setWindowTitle(title);
    resize(900, 640);
    // The loader is parented to the window, so it is destroyed with it.
    m_loader = new ThumbnailLoader(this);

    auto tools = new QHBoxLayout;
    QPushButton *reloadButton = namedButton(this, QStringLiteral("bt_Reload"), QStringLiteral("重新载入"), tools);
    QPushButton *clearButton = namedButton(this, QStringLiteral("bt_Clear"), QStringLiteral("清空"), tools);
    QPushButton *allButton = namedButton(this, QStringLiteral("bt_SelectAll"), QStringLiteral("全选"), tools);
    QPushButton *noneButton = namedButton(this, QStringLiteral("bt_SelectNone"), QStringLiteral("全不选"), tools);
    QPushButton *deleteButton = namedButton(this, QStringLiteral("bt_DeleteSelected"), QStringLiteral("删除所选"), tools);
    QPushButton *loadButton = namedButton(this, QStringLiteral("bt_LoadSelected"), QStringLiteral("载入所选图片"), tools);
    deleteAfterLoad = new QCheckBox(QStringLiteral("载入时删除所选"), this);
    nameWidget(deleteAfterLoad, QStringLiteral("ck_DeleteOnLoad"), QStringLiteral("载入时删除所选"));
    tools->addWidget(deleteAfterLoad);
    tools->addStretch();

    group = new QGroupBox(groupCaption(0), this);
    group->setObjectName(QStringLiteral("gb_Cache"));
    pictures = new QListWidget(group);
    pictures->setObjectName(QStringLiteral("lv_CachePictures"));
    pictures->setViewMode(QListView::IconMode);
    pictures->setIconSize(QSize(CaptureBuffer::thumbnailWidth, CaptureBuffer::thumbnailHeight));
    pictures->setResizeMode(QListView::Adjust);
    pictures->setMovement(QListView::Static);
    pictures->setUniformItemSizes(true);
    auto groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(pictures);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("pb_Load"));
    progress->hide();

    auto layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(group, 1);
    layout->addWidget(progress);

    auto menu = new QMenu(this);
    QAction *magnify = namedAction(menu, QStringLiteral("N_Magnify"), QStringLiteral("放大查看"));
    menu->addAction(magnify);
    pictures->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens only over an item, so "放大查看" always has a row under the cursor when it is
    // shown.
    connect(pictures, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &at) {
        if (pictures->itemAt(at))
            menu->popup(pictures->viewport()->mapToGlobal(at));
    });
    connect(magnify, &QAction::triggered, this, [this] {
        // Uses the current item, which is the row clicked for the menu, and sends its full path
        // stored under Qt::UserRole.
        if (QListWidgetItem *item = pictures->currentItem())
            Q_EMIT viewRequested(item->data(Qt::UserRole).toString());
    });

    connect(reloadButton, &QPushButton::clicked, this, &CacheImagesWindow::reload);
    connect(clearButton, &QPushButton::clicked, this, [this] {
        Messages::Request ask;
        ask.text = QStringLiteral("  清空后的临时图片不可恢复，直的要清空吗?");
        ask.title = QStringLiteral("清空临时图片");
        ask.buttons = Messages::Ok | Messages::Cancel;
        ask.defaultButton = Messages::Cancel;
        ask.icon = Messages::Icon::Question;
        if (Messages::show(ask, this) == Messages::Ok)
            clearAll();
    });
    connect(allButton, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(noneButton, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    connect(deleteButton, &QPushButton::clicked, this, &CacheImagesWindow::deleteChecked);
    connect(loadButton, &QPushButton::clicked, this, &CacheImagesWindow::loadChecked);
    // index is a list row: reload() creates the rows in the same order as m_files, which it hands
    // to the loader. A row that no longer exists, or a null thumbnail, leaves the item without an
    // icon.
    connect(m_loader, &ThumbnailLoader::thumbnailReady, this, [this](int index, const QImage &thumbnail) {
        if (QListWidgetItem *item = pictures->item(index); item && !thumbnail.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
    });
}

void CacheImagesWindow::reload()
{
    const QString folder = m_capture.context().cacheFolder;
    // The folder is created first so that a station without the folder shows an empty list rather
    // than failing.
    QDir().mkpath(folder);
    m_files = PictureTransfer::cachePictures(folder);
    pictures->clear();
    for (int index = 0; index < m_files.size(); ++index) {
        // Captions count from 1, so the third file shows as "第 3 幅".
        auto item = new QListWidgetItem(QStringLiteral("第 %1 幅").arg(index + 1), pictures);
        item->setData(Qt::UserRole, m_files.at(index));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // 8 px wider and 24 px taller than the icon, which leaves room for the caption under it.
        item->setSizeHint(QSize(CaptureBuffer::thumbnailWidth + 8, CaptureBuffer::thumbnailHeight + 24));
    }
    group->setTitle(groupCaption(int(m_files.size())));
    m_loader->load(m_files);
}

QStringList CacheImagesWindow::checkedFiles() const
{
    QStringList files;
    for (int index = 0; index < pictures->count(); ++index) {
        if (pictures->item(index)->checkState() == Qt::Checked)
            files.append(pictures->item(index)->data(Qt::UserRole).toString());
    }
    return files;
}

void CacheImagesWindow::setAllChecked(bool checked)
{
    for (int index = 0; index < pictures->count(); ++index)
        pictures->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CacheImagesWindow::removeFiles(const QStringList &files)
{
    QStringList failed;
    for (const QString &file : files) {
        // Only pictures of the cache folder are removed.
        Result<QString> inside = PictureTransfer::confine(file, {m_capture.context().cacheFolder});
        // A path that fails confinement counts as failed exactly like a failed remove, and all
        // failures are reported in one warning.
        if (!inside || !QFile::remove(inside.value()))
            failed.append(file);
    }
    if (!failed.isEmpty())
        Messages::warning(QStringLiteral("以下图片没有删除:\r\n") + failed.join(QStringLiteral("\r\n")), title, this);
}

void CacheImagesWindow::clearAll()
{
    // Deletes the files listed at the last reload, not the folder's current contents. The reload
    // afterwards shows whatever is left.
    removeFiles(m_files);
    reload();
}

void CacheImagesWindow::deleteChecked()
{
    removeFiles(checkedFiles());
    reload();
}

void CacheImagesWindow::loadChecked()
{
    const QStringList files = checkedFiles();
    if (files.isEmpty())
        return;
    progress->setRange(0, int(files.size()));
    progress->setValue(0);
    progress->show();
    QStringList failed;
    QStringList copied;
    bool refused = false;
    // Files are handed to useImages one at a time, so a path refused as unsafe skips only that
    // file.
    for (const QString &file : files) {
        Result<PictureTransfer::Outcome> used = m_capture.useImages({file});
        if (!used && used.error().code == ErrorCode::UnsafePath) {
            // A link that leads out of the cache: this one is not loaded, the others are.
            failed.append(file + QStringLiteral(": 图像路径出错"));
            progress->setValue(progress->value() + 1);
            continue;
        }
        // Any error other than UnsafePath is taken as no examination being open. That ends the
        // loop, and the files not yet tried are neither loaded nor reported as failed.
        if (!used) {
            refused = true;
            Messages::warning(QStringLiteral("请先打开或新建病人，再载入图像!"), title, this);
            break;
        }
        for (const PictureTransfer::Copied &done : used.value().copied)
            copied.append(done.source);
        failed.append(used.value().failed);
        progress->setValue(progress->value() + 1);
    }
    progress->hide();
    if (!copied.isEmpty())
        Q_EMIT imagesUsed();
    // Only pictures that now have their copy in the examination leave the cache.
    if (deleteAfterLoad->isChecked())
        removeFiles(copied);
    if (!failed.isEmpty()) {
        Messages::warning(QStringLiteral("有 %1 幅图像没有载入:\r\n").arg(failed.size()) + failed.join(QStringLiteral("\r\n")),
                          title, this);
    }
    // The window closes only when every checked file was loaded. For example, with 3 files checked
    // and the second refused as unsafe, the warning lists 1 file and the window stays open and
    // relists the folder.
    if (refused || !failed.isEmpty()) {
        reload();
        return;
    }
    accept();
}

} // namespace sd
