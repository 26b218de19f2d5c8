/*
 * Builds the "后台图像" page: labels for the current entry, room, date and state filters, a grid of
 * entries, and a thumbnail strip for one folder, with a context menu on the grid and another on
 * the strip. Every change goes through BackgroundCapture, and the tab redraws when it emits
 * entriesChanged (refreshList) or currentChanged (showCurrent). Clicking a row shows that entry's
 * folder, and prepare resets the filters to this room, today and enabled entries. The shown folder
 * is kept in m_shownFolder, which deletion, the manual path prompt and the strip's rebuild work
 * from. Thumbnails are filled in by item index as the loader reports them.
 */
#include "window/features/bgcapture/BackgroundImagesTab.h"

#include "app/Messages.h"
#include "capture/CaptureBuffer.h"
#include "capture/PictureTransfer.h"
#include "capture/ThumbnailLoader.h"
#include "app/WidgetNames.h"
#include "window/features/bgcapture/BackgroundCapture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sd {

namespace {

const QString title = QStringLiteral("后台图像");
// The last entry of the room list. filter() turns it into an empty room, which means every room.
const QString allRooms = QStringLiteral("所有诊室");

QAction *menuItem(QMenu *menu, const QString &name, const QString &caption)
{
    // The action gets its object name and caption and is appended to the menu. It is returned so
    // the constructor can keep it in a member.
    QAction *action = namedAction(menu, name, caption);
    menu->addAction(action);
    return action;
}

} // namespace

// Plain captions. applySort appends ↑ or ↓ to the sorted column, and an unknown column gives an
// empty string.
QString BackgroundImagesTab::columnTitle(int column)
{
    switch (column) {
    case KeyColumn:
        return QStringLiteral("编号");
    case NameColumn:
        return QStringLiteral("姓名");
    case CountColumn:
        return QStringLiteral("图像数");
    case RoomColumn:
        return QStringLiteral("诊室");
    case UsedColumn:
        return QStringLiteral("状态");
    case DateColumn:
        return QStringLiteral("日期");
    }
    return {};
}

BackgroundImagesTab::BackgroundImagesTab(BackgroundCapture &capture, const QStringList &rooms, QWidget *parent)
    : QWidget(parent)
    , m_capture(capture)
{
    setObjectName(QStringLiteral("TS_HTcap"));
    // Owned by the tab. Its thumbnailReady signal sets icons by item index.
    m_loader = new ThumbnailLoader(this);

    nameLabel = new QLabel(this);
    keyLabel = new QLabel(this);
    countLabel = new QLabel(this);
    nameWidget(nameLabel, QStringLiteral("L_tmpName"), QStringLiteral("姓名"));
    nameWidget(keyLabel, QStringLiteral("L_tmpAccnu"), QStringLiteral("编号"));
    nameWidget(countLabel, QStringLiteral("L_tmpImgCont"), QStringLiteral("图像数"));
    auto newButton = new QPushButton(QStringLiteral("新建"), this);
    nameWidget(newButton, QStringLiteral("bt_htNew"), QStringLiteral("新建"));
    auto refreshButton = new QPushButton(QStringLiteral("刷新"), this);
    nameWidget(refreshButton, QStringLiteral("bt_htRefresh"), QStringLiteral("刷新"));

    roomCombo = new QComboBox(this);
    nameWidget(roomCombo, QStringLiteral("cbx_htWorkroom"), QStringLiteral("诊室"));
    // Rooms are trimmed, and blank or repeated ones dropped, so " A, ,A,B" gives A and B. "所有诊室"
    // is appended after them.
    for (const QString &room : rooms) {
        if (!room.trimmed().isEmpty() && roomCombo->findText(room.trimmed()) < 0)
            roomCombo->addItem(room.trimmed());
    }
    roomCombo->addItem(allRooms);
    fromDate = new QDateEdit(this);
    toDate = new QDateEdit(this);
    for (QDateEdit *edit : {fromDate, toDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    nameWidget(fromDate, QStringLiteral("dtp_htStart"), QStringLiteral("开始日期"));
    nameWidget(toDate, QStringLiteral("dtp_htEnd"), QStringLiteral("结束日期"));
    usedRadio = new QRadioButton(QStringLiteral("启用"), this);
    stoppedRadio = new QRadioButton(QStringLiteral("停用"), this);
    allRadio = new QRadioButton(QStringLiteral("全部"), this);
    nameWidget(usedRadio, QStringLiteral("rb_htUsed"), QStringLiteral("启用"));
    nameWidget(stoppedRadio, QStringLiteral("rb_htNotUsed"), QStringLiteral("停用"));
    nameWidget(allRadio, QStringLiteral("rb_htAll"), QStringLiteral("全部"));
    // Enabled entries are the starting filter. prepare selects it again each time the page is
    // shown.
    usedRadio->setChecked(true);

    grid = new QTableWidget(0, ColumnCount, this);
    grid->setObjectName(QStringLiteral("htgrid"));
    // Rows are read-only and only one can be selected, so focusedKey reads a single current row.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionsClickable(true);
    // Header clicks go to sortByColumn, which sorts by hand and shows the arrow in the caption.
    // Qt's own indicator stays hidden.
    grid->horizontalHeader()->setSortIndicatorShown(false);
    // The focused row stands out in red with white text; the others keep their colours.
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Highlight, Qt::red);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    grid->setPalette(palette);
    for (int column = 0; column < ColumnCount; ++column)
        grid->setHorizontalHeaderItem(column, new QTableWidgetItem(columnTitle(column)));

    thumbnails = new QListWidget(this);
    thumbnails->setObjectName(QStringLiteral("JTV"));
    thumbnails->setViewMode(QListView::IconMode);
    thumbnails->setIconSize(QSize(CaptureBuffer::thumbnailWidth, CaptureBuffer::thumbnailHeight));
    thumbnails->setResizeMode(QListView::Adjust);
    thumbnails->setMovement(QListView::Static);
    // Several pictures can be selected. Deletion acts on all of them, while view and use-current
    // take only the first.
    thumbnails->setSelectionMode(QAbstractItemView::ExtendedSelection);
    thumbnails->setUniformItemSizes(true);

    auto labels = new QHBoxLayout;
    labels->addWidget(nameLabel);
    labels->addWidget(keyLabel);
    labels->addWidget(countLabel);
    labels->addStretch();
    labels->addWidget(newButton);
    auto filters = new QHBoxLayout;
    filters->addWidget(roomCombo);
    filters->addWidget(fromDate);
    filters->addWidget(toDate);
    auto uses = new QHBoxLayout;
    uses->addWidget(usedRadio);
    uses->addWidget(stoppedRadio);
    uses->addWidget(allRadio);
    uses->addStretch();
    uses->addWidget(refreshButton);
    auto split = new QSplitter(Qt::Vertical, this);
    split->addWidget(grid);
    split->addWidget(thumbnails);
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(labels);
    layout->addLayout(filters);
    layout->addLayout(uses);
    // Stretch 1 gives the grid and the strip all spare height.
    layout->addWidget(split, 1);

    listMenu = new QMenu(this);
    listMenu->setObjectName(QStringLiteral("Popup_htcache"));
    setCurrentAction = menuItem(listMenu, QStringLiteral("N_SetToCurrent"), QStringLiteral("切换为当前后台状态"));
    renameAction = menuItem(listMenu, QStringLiteral("N_edtPname"), QStringLiteral("修改病人姓名"));
    stopAction = menuItem(listMenu, QStringLiteral("N_setnotused"), QStringLiteral("设为停用"));
    useAction = menuItem(listMenu, QStringLiteral("N_setused"), QStringLiteral("设为启用"));
    deleteAction = menuItem(listMenu, QStringLiteral("N_delete"), QStringLiteral("删除"));
    listMenu->addSeparator();
    // Upload and download go through the file-transfer link: the items stay disabled
    // unless the file-transfer feature is in the build (it enables the upload).
    uploadAction = menuItem(listMenu, QStringLiteral("N_upLoadToServer"), QStringLiteral("上传到服务器"));
    downloadAction = menuItem(listMenu, QStringLiteral("N_houTaiImgDown"), QStringLiteral("下载到本地"));
    uploadAction->setEnabled(false);
    downloadAction->setEnabled(false);
    listMenu->addSeparator();
    manualPathAction = menuItem(listMenu, QStringLiteral("N_SetJVtDir"), QStringLiteral("手工指定图像列表路径"));

    imageMenu = new QMenu(this);
    imageMenu->setObjectName(QStringLiteral("pop_htCapimg"));
    useCurrentImageAction = menuItem(imageMenu, QStringLiteral("N_useCurrenimg"), QStringLiteral("使用当前图像"));
    viewImageAction = menuItem(imageMenu, QStringLiteral("N_viewcurrentimg"), QStringLiteral("查看选中图像"));
    useAllImagesAction = menuItem(imageMenu, QStringLiteral("N_useAllimage"), QStringLiteral("使用所有图像"));
    deleteImageAction = menuItem(imageMenu, QStringLiteral("N_deleteImage"), QStringLiteral("删除图像"));
    saveToCacheAction = menuItem(imageMenu, QStringLiteral("N52"), QStringLiteral("图像另存到缓冲区"));

    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click point comes in viewport coordinates and is mapped to the screen from the viewport,
    // not from the grid.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { listMenu->popup(grid->viewport()->mapToGlobal(at)); });
    thumbnails->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(thumbnails, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { imageMenu->popup(thumbnails->viewport()->mapToGlobal(at)); });

    connect(newButton, &QPushButton::clicked, this, [this] { m_capture.createEntry(); });
    connect(refreshButton, &QPushButton::clicked, this, &BackgroundImagesTab::refreshList);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &BackgroundImagesTab::sortByColumn);
    // A single click only shows that entry's pictures. Making it current takes a double click or
    // the menu item.
    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int) { showEntryOf(row); });
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        if (!focusedKey().isEmpty())
            m_capture.makeCurrent(focusedKey());
    });
    connect(setCurrentAction, &QAction::triggered, this, [this] {
        if (!focusedKey().isEmpty())
            m_capture.makeCurrent(focusedKey());
    });
    connect(renameAction, &QAction::triggered, this, [this] {
        if (!focusedKey().isEmpty())
            m_capture.rename(focusedKey());
    });
    connect(stopAction, &QAction::triggered, this, [this] {
        if (!focusedKey().isEmpty())
            m_capture.setUsed(focusedKey(), false);
    });
    // After enabling, the focused row's folder is shown again through showEntryOf. Stopping does
    // not do this.
    connect(useAction, &QAction::triggered, this, [this] {
        if (focusedKey().isEmpty())
            return;
        m_capture.setUsed(focusedKey(), true);
        if (grid->currentRow() >= 0)
            showEntryOf(grid->currentRow());
    });
    connect(deleteAction, &QAction::triggered, this, [this] {
        if (!focusedKey().isEmpty())
            m_capture.remove(focusedKey());
    });
    connect(manualPathAction, &QAction::triggered, this, &BackgroundImagesTab::askFolder);
    // Only the first selected picture is used, even when several are selected.
    connect(useCurrentImageAction, &QAction::triggered, this, [this] {
        const QStringList selected = selectedFiles();
        if (!selected.isEmpty())
            useImages({selected.first()});
    });
    // Double-clicking uses just that picture. The full path sits in UserRole, and the caption
    // holds only the file name.
    connect(thumbnails, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        useImages({item->data(Qt::UserRole).toString()});
    });
    connect(useAllImagesAction, &QAction::triggered, this, [this] { useImages(viewFiles()); });
    connect(viewImageAction, &QAction::triggered, this, [this] {
        const QStringList selected = selectedFiles();
        if (!selected.isEmpty())
            Q_EMIT viewRequested(selected.first());
    });
    connect(deleteImageAction, &QAction::triggered, this, &BackgroundImagesTab::deleteImage);
    connect(saveToCacheAction, &QAction::triggered, this, &BackgroundImagesTab::saveAllToCache);
    // A null thumbnail leaves the item with its caption only. An index past the current list, for
    // example after the strip was cleared, finds no item and is ignored.
    connect(m_loader, &ThumbnailLoader::thumbnailReady, this, [this](int index, const QImage &thumbnail) {
        if (QListWidgetItem *item = thumbnails->item(index); item && !thumbnail.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
    });

    connect(&m_capture, &BackgroundCapture::entriesChanged, this, &BackgroundImagesTab::refreshList);
    connect(&m_capture, &BackgroundCapture::currentChanged, this, &BackgroundImagesTab::showCurrent);
}

void BackgroundImagesTab::prepare()
{
    // The station's own room is selected. If it is not listed it is inserted at the top, so later
    // calls find it instead of inserting it again.
    const int own = roomCombo->findText(m_capture.context().room);
    if (own >= 0) {
        roomCombo->setCurrentIndex(own);
    } else {
        roomCombo->insertItem(0, m_capture.context().room);
        roomCombo->setCurrentIndex(0);
    }
    // Both dates come from the injected clock, so the list opens on today's entries.
    const QDate today = m_capture.context().clock().date();
    fromDate->setDate(today);
    toDate->setDate(today);
    usedRadio->setChecked(true);
    refreshList();
    showCurrent();
}

BackgroundEntryFilter BackgroundImagesTab::filter() const
{
    BackgroundEntryFilter result;
    result.from = fromDate->date();
    result.to = toDate->date();
    result.use = usedRadio->isChecked()      ? BackgroundEntryFilter::Use::Enabled
                 : stoppedRadio->isChecked() ? BackgroundEntryFilter::Use::Stopped
                                             : BackgroundEntryFilter::Use::All;
    // "所有诊室": every room's entries.
    result.room = roomCombo->currentText() == allRooms ? QString() : roomCombo->currentText();
    return result;
}

void BackgroundImagesTab::refreshList()
{
    // The focused key is read before the grid is rebuilt, so the same entry can be focused again
    // afterwards.
    const QString focused = focusedKey();
    Result<QList<BackgroundEntry>> entries = m_capture.list(filter());
    // On a failed query a warning is shown and the grid keeps its previous rows.
    if (!entries) {
        Messages::warning(entries.error().userText() + QStringLiteral("\r\n") + entries.error().detail, title, this);
        return;
    }
    fillGrid(entries.value());
    // The saved column and direction are applied to the new rows before the focused row is
    // searched for, so the search sees the final row order.
    applySort();
    for (int row = 0; row < grid->rowCount(); ++row) {
        // Each row has a key item, because fillGrid creates an item in every column.
        if (grid->item(row, KeyColumn)->text() == focused) {
            grid->setCurrentCell(row, KeyColumn);
            break;
        }
    }
}

void BackgroundImagesTab::fillGrid(const QList<BackgroundEntry> &entries)
{
    // Clearing to zero first discards every old item, then the grid is sized for the new list.
    grid->setRowCount(0);
    grid->setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const BackgroundEntry &entry = entries.at(row);
        const QColor background = entry.used ? usedColor() : stoppedColor();
        // The list is indexed by column number, so its order has to follow the column numbers. The
        // count goes in as a number, and the date as "yyyy-MM-dd HH:mm:ss" text that sorts in time
        // order.
        const QList<QVariant> values = {entry.key, entry.name, entry.imageCount, entry.room,
                                        entry.used ? QStringLiteral("启用") : QStringLiteral("停用"),
                                        entry.created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
        for (int column = 0; column < ColumnCount; ++column) {
            auto item = new QTableWidgetItem;
            item->setData(Qt::DisplayRole, values.at(column));
            item->setBackground(background);
            item->setForeground(QColor(0, 0, 128)); // navy
            grid->setItem(row, column, item);
        }
    }
}

void BackgroundImagesTab::sortByColumn(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // Clicking the sorted column flips its direction, and a different column starts ascending. For
    // example: name gives ↑, name again gives ↓, then count gives ↑.
    m_ascending = column == m_sortColumn ? !m_ascending : true;
    m_sortColumn = column;
    applySort();
}

void BackgroundImagesTab::applySort()
{
    for (int column = 0; column < ColumnCount; ++column) {
        QString caption = columnTitle(column);
        if (column == m_sortColumn)
            caption += m_ascending ? QStringLiteral("↑") : QStringLiteral("↓");
        grid->horizontalHeaderItem(column)->setText(caption);
    }
    // A negative column means no sort has been chosen yet, so rows keep the order list() returned.
    if (m_sortColumn >= 0)
        grid->sortItems(m_sortColumn, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QString BackgroundImagesTab::focusedKey() const
{
    const int row = grid->currentRow();
    // No current row gives an empty key, and every caller checks for that before acting.
    if (row < 0 || !grid->item(row, KeyColumn))
        return {};
    return grid->item(row, KeyColumn)->text();
}

void BackgroundImagesTab::showEntryOf(int row)
{
    if (row < 0 || !grid->item(row, KeyColumn))
        return;
    Result<std::optional<BackgroundEntry>> found = m_capture.find(grid->item(row, KeyColumn)->text());
    // A failed lookup, a missing entry or a blank stored path clear the strip without a message.
    // Only a path that folderOf refuses brings a warning.
    if (!found || !found.value() || found.value()->subPath.trimmed().isEmpty()) {
        showFolder(QString());
        return;
    }
    Result<QString> folder = m_capture.folderOf(*found.value());
    if (!folder) {
        Messages::warning(QStringLiteral("图像路径出错"), title, this);
        showFolder(QString());
        return;
    }
    // The entry's folder is created if missing before its pictures are listed.
    QDir().mkpath(folder.value());
    showFolder(folder.value());
}

void BackgroundImagesTab::showCurrent()
{
    const std::optional<BackgroundEntry> &current = m_capture.current();
    nameLabel->setText(current ? current->name : QString());
    keyLabel->setText(current ? current->key : QString());
    countLabel->setText(current ? QString::number(current->imageCount) : QString());
    // With no current entry the labels are blanked, but the strip keeps whatever folder it showed.
    if (current)
        showFolder(m_capture.currentFolder());
}

void BackgroundImagesTab::showFolder(const QString &folder)
{
    // Remembered for deleteImage, for the manual path prompt and its default text, and for
    // rebuilding after deletion.
    m_shownFolder = folder;
    thumbnails->clear();
    // An empty folder string just clears the strip.
    const QStringList files = folder.isEmpty() ? QStringList() : PictureTransfer::folderPictures(folder);
    // Every picture gets its place and caption at once; the thumbnails fill in.
    for (int index = 0; index < files.size(); ++index) {
        auto item = new QListWidgetItem(QFileInfo(files.at(index)).fileName(), thumbnails);
        item->setData(Qt::UserRole, files.at(index));
        // Cells are a fixed size: 8 pixels wider than the thumbnail, and 24 pixels taller to leave
        // room for the caption.
        item->setSizeHint(QSize(CaptureBuffer::thumbnailWidth + 8, CaptureBuffer::thumbnailHeight + 24));
    }
    // The loader gets the same list in the same order, so its indices match the items.
    m_loader->load(files);
}

QStringList BackgroundImagesTab::viewFiles() const
{
    QStringList files;
    // The strip's order, which is the order useImages copies in.
    for (int index = 0; index < thumbnails->count(); ++index)
        files.append(thumbnails->item(index)->data(Qt::UserRole).toString());
    return files;
}

QStringList BackgroundImagesTab::selectedFiles() const
{
    QStringList files;
    for (int index = 0; index < thumbnails->count(); ++index) {
        if (thumbnails->item(index)->isSelected())
            files.append(thumbnails->item(index)->data(Qt::UserRole).toString());
    }
    return files;
}

void BackgroundImagesTab::useImages(const QStringList &files)
{
    if (files.isEmpty())
        return;
    // An error means nothing was copied. UnsafePath gets the path message, and any other error is
    // reported as no examination open.
    Result<PictureTransfer::Outcome> used = m_capture.useImages(files);
    if (!used) {
        Messages::warning(used.error().code == ErrorCode::UnsafePath ? QStringLiteral("图像路径出错")
                                                                     : QStringLiteral("请先打开或新建病人，再载入图像!"),
                          title, this);
        return;
    }
    // Some files failed: they are listed, and imagesUsed is emitted all the same.
    if (!used.value().failed.isEmpty())
        Messages::warning(QStringLiteral("有 %1 幅图像没有载入:\r\n").arg(used.value().failed.size())
                              + used.value().failed.join(QStringLiteral("\r\n")),
                          title, this);
    Q_EMIT imagesUsed();
}

void BackgroundImagesTab::deleteImage()
{
    const QStringList selected = selectedFiles();
    if (selected.isEmpty())
        return;
    for (const QString &file : selected) {
        // Only a picture inside the image root or the cache is removed.
        Result<QString> inside = m_capture.confine(file);
        // A refused path and a failed removal give the same per-file warning, and the loop goes on
        // with the next file.
        if (!inside || !QFile::remove(inside.value()))
            Messages::warning(QStringLiteral("删除图像失败: ") + file, title, this);
    }
    // The strip is rebuilt from disk after all removals.
    showFolder(m_shownFolder);
    // When the shown folder is the current entry's, makeCurrent runs again so the stored picture
    // count follows the deletion.
    if (m_capture.current() && QFileInfo(m_shownFolder) == QFileInfo(m_capture.currentFolder()))
        m_capture.makeCurrent(m_capture.current()->key);
}

void BackgroundImagesTab::saveAllToCache()
{
    // Copies every picture in the strip, not just the selected ones.
    const QStringList files = viewFiles();
    if (files.isEmpty())
        return;
    QStringList failed;
    for (const QString &file : files) {
        // Each copy is named from the clock at that moment, using the format yyyyMMddhhmmsszzz.
        Result<QString> saved = PictureTransfer::saveCopy(file, m_capture.context().cacheFolder, m_capture.context().clock(),
                                                          QStringLiteral("yyyyMMddhhmmsszzz"));
        if (!saved)
            failed.append(saved.error().detail);
    }
    // Only the failures are listed. The success message appears only when every file was copied.
    if (!failed.isEmpty()) {
        Messages::warning(QStringLiteral("保存到缓冲区失败:\r\n") + failed.join(QStringLiteral("\r\n")), title, this);
        return;
    }
    Messages::information(QStringLiteral("保存到缓冲区成功!"), title, this);
}

void BackgroundImagesTab::askFolder()
{
    bool ok = false;
    // The prompt shows native separators, and the answer is trimmed and converted back before
    // confine checks it.
    const QString typed = QInputDialog::getText(this, QStringLiteral("图像路径    "), QStringLiteral("当前图像路径为:"),
                                                QLineEdit::Normal, QDir::toNativeSeparators(m_shownFolder), &ok);
    if (!ok)
        return;
    Result<QString> inside = m_capture.confine(QDir::fromNativeSeparators(typed.trimmed()));
    // Only paths inside the image root or the cache folder are accepted. Otherwise the strip stays
    // as it was.
    if (!inside) {
        Messages::warning(QStringLiteral("只能指定图像目录或缓冲区内的路径:\r\n") + typed, title, this);
        return;
    }
    // The strip switches to that folder without changing the current entry or the grid's focus.
    showFolder(inside.value());
}

} // namespace sd
