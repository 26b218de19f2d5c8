#pragma once

#include "core/LineListFile.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sd {

// "编辑智能词库" (Teditcikuform): the smart phrase library, one phrase per line, in a
// memo with the number of phrases below it. "保存" writes the file in the encoding and
// line end it was read with (new files: GBK with CR LF) and is enabled only while there
// is something to save; a phrase the file's encoding cannot hold is refused with a
// message and nothing is written. "刷新" reads the file again, "删除" deletes the
// memo's selection. Leaving with unsaved changes ("退出" or closing the window) asks
// whether to save; a failed save keeps the window open.
class Teditcikuform : public QDialog
{
    Q_OBJECT

public:
    explicit Teditcikuform(const QString &path, QWidget *parent = nullptr);

    QPlainTextEdit *memo() const { return m_memo; }
    QPushButton *saveButton() const { return m_save; }
    QString countText() const;
    int entryCount() const;

    void reload();                // "刷新"
    bool save();                  // "保存"; true when written
    void deleteSelection();       // "删除"
    void exit();                  // "退出"

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Asks what to do with unsaved changes; true when the window may close.
    bool settleUnsaved();
    void updateCount();

    LineListFile m_file;
    QPlainTextEdit *m_memo = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_save = nullptr;
    bool m_exiting = false;
};

} // namespace sd
