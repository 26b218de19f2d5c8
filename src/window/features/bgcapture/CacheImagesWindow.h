#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace sd {

class BackgroundCapture;
class ThumbnailLoader;

// The cache window "后台图像" (tool-bar item "缓冲区图像"): every picture of the
// station's "houtaiCap" folder (names containing "bz" skipped) as a checkable
// thumbnail "第 n 幅" in the group "缓冲区图片 共( n 幅)", with "重新载入", "清空",
// "全选", "全不选", "删除所选" and "载入所选图片" into the shown examination ("载入时删除所选"
// removes only the pictures that were copied). Thumbnails decode off the GUI thread.
class CacheImagesWindow : public QDialog
{
    Q_OBJECT

public:
    CacheImagesWindow(BackgroundCapture &capture, QWidget *parent = nullptr);

    // "重新载入": lists the folder again (created when missing).
    void reload();
    QStringList files() const { return m_files; }
    QStringList checkedFiles() const;
    void setAllChecked(bool checked);
    // "载入所选图片".
    void loadChecked();
    // "清空" after its question.
    void clearAll();
    // "删除所选".
    void deleteChecked();

    static QString groupCaption(int count);

    QGroupBox *group = nullptr;
    QListWidget *pictures = nullptr;
    QCheckBox *deleteAfterLoad = nullptr; // 载入时删除所选
    QProgressBar *progress = nullptr;

Q_SIGNALS:
    // Pictures were copied into the shown examination.
    void imagesUsed();
    // "放大查看".
    void viewRequested(const QString &fileName);

private:
    void removeFiles(const QStringList &files);

    BackgroundCapture &m_capture;
    ThumbnailLoader *m_loader = nullptr;
    QStringList m_files;
};

} // namespace sd
