#pragma once

#include "capture/BackgroundEntries.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QMenu;
class QRadioButton;
class QTableWidget;

namespace sd {

class BackgroundCapture;
class ThumbnailLoader;

// The tab "后台图像" (`TS_HTcap`): the current entry's labels, the filters (room,
// inclusive date range, 启用/停用/全部), the entries grid `htgrid` with its pop-up
// `Popup_htcache`, and the thumbnails `JTV` of the chosen entry with the pop-up
// `pop_htCapimg`. Thumbnails decode off the GUI thread.
class BackgroundImagesTab : public QWidget
{
    Q_OBJECT

public:
    static QColor usedColor() { return QColor(244, 240, 151); }
    static QColor stoppedColor() { return QColor(228, 231, 252); }

    // rooms: "Room_filterString" split at commas; "所有诊室" is added.
    BackgroundImagesTab(BackgroundCapture &capture, const QStringList &rooms, QWidget *parent = nullptr);

    // On show: room combo to this room, both dates today, "启用", list, current entry.
    void prepare();
    // "刷新": the list again (the focused entry stays focused).
    void refreshList();
    // Shows the pictures of folder in JTV (empty: none).
    void showFolder(const QString &folder);
    QString shownFolder() const { return m_shownFolder; }
    // The files of JTV in view order, and the selected ones.
    QStringList viewFiles() const;
    QStringList selectedFiles() const;
    // The entry of the focused row (empty: none).
    QString focusedKey() const;
    // Clicks the title of column (the sort alternates as on the grid).
    void sortByColumn(int column);

    // Columns of htgrid.
    enum Column { KeyColumn, NameColumn, CountColumn, RoomColumn, UsedColumn, DateColumn, ColumnCount };
    static QString columnTitle(int column);

    QComboBox *roomCombo = nullptr;    // cbx_htWorkroom
    QDateEdit *fromDate = nullptr;
    QDateEdit *toDate = nullptr;
    QRadioButton *usedRadio = nullptr;    // 启用
    QRadioButton *stoppedRadio = nullptr; // 停用
    QRadioButton *allRadio = nullptr;     // 全部
    QTableWidget *grid = nullptr;         // htgrid
    QListWidget *thumbnails = nullptr;    // JTV
    QLabel *nameLabel = nullptr;          // L_tmpName
    QLabel *keyLabel = nullptr;           // L_tmpAccnu
    QLabel *countLabel = nullptr;         // L_tmpImgCont
    QMenu *listMenu = nullptr;            // Popup_htcache
    QMenu *imageMenu = nullptr;           // pop_htCapimg
    QAction *setCurrentAction = nullptr;  // N_SetToCurrent
    QAction *renameAction = nullptr;      // N_edtPname
    QAction *stopAction = nullptr;        // N_setnotused
    QAction *useAction = nullptr;         // N_setused
    QAction *deleteAction = nullptr;      // N_delete
    QAction *uploadAction = nullptr;      // N_upLoadToServer
    QAction *downloadAction = nullptr;    // N_houTaiImgDown
    QAction *manualPathAction = nullptr;  // N_SetJVtDir
    QAction *useCurrentImageAction = nullptr; // N_useCurrenimg
    QAction *viewImageAction = nullptr;   // N_viewcurrentimg
    QAction *useAllImagesAction = nullptr; // N_useAllimage
    QAction *deleteImageAction = nullptr; // N_deleteImage
    QAction *saveToCacheAction = nullptr; // N52

Q_SIGNALS:
    // Pictures were copied into the shown examination (its strip is due).
    void imagesUsed();
    // "查看选中图像": the picture to magnify.
    void viewRequested(const QString &fileName);

private:
    BackgroundEntryFilter filter() const;
    void fillGrid(const QList<BackgroundEntry> &entries);
    void applySort();
    void showCurrent();
    void showEntryOf(int row);
    void useImages(const QStringList &files);
    void deleteImage();
    void saveAllToCache();
    void askFolder();

    BackgroundCapture &m_capture;
    ThumbnailLoader *m_loader = nullptr;
    QString m_shownFolder;
    int m_sortColumn = -1;
    bool m_ascending = true;
};

} // namespace sd
