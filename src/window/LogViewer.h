#pragma once

#include <QDialog>

namespace sd {

class RunLog;

// "查看日志": the day's run-time log entries, newest last.
class LogViewer : public QDialog
{
    Q_OBJECT

public:
    explicit LogViewer(const RunLog &log, QWidget *parent = nullptr);
};

} // namespace sd
