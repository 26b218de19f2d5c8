/*
 * Dialog that lists one record's archived report files, taken from ReportArchive::list, in a flat
 * three-column tree. Each row carries the file's absolute path in its UserRole data. A
 * double-click hands that path to DesktopOpener, and a failure goes to the run log and to a
 * warning box. showRecord rebuilds the list on each call.
 */
#include "window/features/reportstates/TReportArchiveForm.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/WidgetNames.h"
#include "output/ReportArchive.h"
#include "platform/DesktopOpener.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sd {

TReportArchiveForm::TReportArchiveForm(DesktopOpener *desktop, RunLog *log, QWidget *parent)
    : QDialog(parent)
    , m_desktop(desktop)
    , m_log(log)
{
    setObjectName(QStringLiteral("TReportArchiveForm"));
    resize(560, 320);
    auto *layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    nameWidget(m_list, QStringLiteral("LV_ReportArchive"), QStringLiteral("报告存档"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("文件"), QStringLiteral("打印时间"), QStringLiteral("大小")});
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(m_list);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const QString path = item->data(0, Qt::UserRole).toString();
        // A missing opener or a row without a path, such as the placeholder row, ends here with no
        // message.
        if (!m_desktop || path.isEmpty())
            return;
        if (const Status opened = m_desktop->openFile(path); !opened) {
            if (m_log)
                m_log->error(QStringLiteral("报告存档"), opened.error().logText());
            Messages::warning(opened.error().userText() + QStringLiteral("\r\n") + path, QStringLiteral("报告存档"), this);
        }
    });
}

void TReportArchiveForm::showRecord(const QString &csid, const QString &imageFolder)
{
    setWindowTitle(QStringLiteral("报告存档 - ") + csid);
    // Clearing first drops the rows of the record shown before.
    m_list->clear();
    for (const QFileInfo &file : ReportArchive::list(imageFolder)) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, file.fileName());
        item->setText(1, file.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        item->setText(2, QLocale().formattedDataSize(file.size()));
        item->setData(0, Qt::UserRole, file.absoluteFilePath());
    }
    // With no files, one disabled row says so. It holds no UserRole path, so double-clicking it
    // opens nothing.
    if (m_list->topLevelItemCount() == 0) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, QStringLiteral("此病例还没有打印过报告"));
        item->setFlags(Qt::NoItemFlags);
    }
}

} // namespace sd
