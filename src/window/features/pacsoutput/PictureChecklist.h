#pragma once

#include <QGroupBox>
#include <QStringList>

class QListWidget;

namespace sd {

class ThumbnailLoader;

// A group of checkable thumbnails with "全选" and "全不选", captioned by a function of
// the count. Thumbnails decode off the GUI thread (ThumbnailLoader).
class PictureChecklist : public QGroupBox
{
    Q_OBJECT

public:
    PictureChecklist(const QString &objectName, std::function<QString(int)> caption, QWidget *parent = nullptr);

    void setFiles(const QStringList &files);
    const QStringList &files() const { return m_files; }
    QStringList checkedFiles() const;
    void setAllChecked(bool checked);
    // The picture last clicked, empty when none.
    QString currentFile() const;

    QListWidget *pictures = nullptr;

Q_SIGNALS:
    void viewRequested(const QString &fileName);

private:
    std::function<QString(int)> m_caption;
    ThumbnailLoader *m_loader = nullptr;
    QStringList m_files;
};

} // namespace sd
