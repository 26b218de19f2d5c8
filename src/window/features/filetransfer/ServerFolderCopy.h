#pragma once

#include "integration/FolderCopy.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace sd {

class RunLog;

// The copy of a record's server folder onto its local folder, with the progress window:
// the local folder is made when missing, every sub-folder is copied the same way, and a
// file is copied only when no file of its name is there (local files are never
// replaced). The progress bar counts (file size / 65536) + 2 parts per file and one part
// per block copied. The copy runs on the GUI thread and keeps the window painted between
// blocks. Other features find it to copy a folder down (the background cache, the
// record search).
class ServerFolderCopy : public QObject
{
    Q_OBJECT

public:
    ServerFolderCopy(RunLog *log, QWidget *window, QObject *parent = nullptr);

    // Copies serverFolder onto localFolder. When serverFolder does not exist: with
    // tellMissing "图像目录:...不存在,系统将从本地目录:...加载图像文件!" is shown, and
    // nothing is copied. Returns the report (empty when nothing was copied).
    Result<FolderCopyReport> run(const QString &serverFolder, const QString &localFolder, bool tellMissing);

    static QString missingText(const QString &serverFolder, const QString &localFolder);

private:
    RunLog *m_log = nullptr;
    QPointer<QWidget> m_window;
};

} // namespace sd
