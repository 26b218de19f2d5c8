#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace sd {

class PictureChecklist;

// "图像PACS输出管理" ("当前图像输出管理"): on the left every "*.jpg" of the examination's
// image folder ("缓冲区图片 共( n 幅)"), on the right those of its "out" folder ("输出图片
// 共( n 幅)"). ">>" copies the checked left pictures into "out" under their own names,
// never over a file there; "删除所选" deletes the checked right pictures after a
// question; "刷新" reads both again; "放大查看" (or a double-click) shows the picture
// last clicked enlarged. Shown modal.
class PacsOutputWindow : public QDialog
{
    Q_OBJECT

public:
    PacsOutputWindow(const QString &folder, QWidget *parent = nullptr);

    void refresh();
    // ">>", "删除所选", "放大查看".
    void copyChecked();
    void deleteChecked();
    void viewCurrent();

    static QString bufferCaption(int count);
    static QString outputCaption(int count);

    PictureChecklist *buffer = nullptr;
    PictureChecklist *output = nullptr;

Q_SIGNALS:
    void viewRequested(const QString &fileName);

private:
    QString m_folder;
    PictureChecklist *m_lastClicked = nullptr;
};

} // namespace sd
