/*
 * A modal dialog with two PictureChecklist panels: the buffer lists the pictures of the image
 * folder, the output lists those of its "out" folder. ">>" copies the checked buffer pictures out.
 * "删除所选" deletes the checked output pictures after a question. Both refresh the two lists and
 * report all failures in one warning. "放大查看" uses the list clicked last and re-emits viewRequested
 * for the owner to show the picture.
 */
#include "window/features/pacsoutput/PacsOutputWindow.h"

#include "app/Messages.h"
#include "app/WidgetNames.h"
#include "window/features/pacsoutput/PacsOutputFolder.h"
#include "window/features/pacsoutput/PictureChecklist.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

namespace {

const QString title = QStringLiteral("图像PACS输出管理");

} // namespace

QString PacsOutputWindow::bufferCaption(int count)
{
    // The caption for the buffer list: a count of 3 gives "缓冲区图片 共( 3 幅)".
    return QStringLiteral("缓冲区图片 共( ") + QString::number(count) + QStringLiteral(" 幅)");
}

QString PacsOutputWindow::outputCaption(int count)
{
    return QStringLiteral("输出图片 共( ") + QString::number(count) + QStringLiteral(" 幅)");
}

PacsOutputWindow::PacsOutputWindow(const QString &folder, QWidget *parent)
    : QDialog(parent)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("TPacsOutImgForm"));
    setWindowTitle(title);
    setModal(true);
    resize(1100, 680);
    // Each checklist gets its own caption function for its picture count.
    buffer = new PictureChecklist(QStringLiteral("gb_BufferImages"), &PacsOutputWindow::bufferCaption, this);
    output = new PictureChecklist(QStringLiteral("gb_OutImages"), &PacsOutputWindow::outputCaption, this);
    QPushButton *copy = namedButton(this, QStringLiteral("bt_CopyToOut"), QStringLiteral(">>"));
    QPushButton *remove = namedButton(this, QStringLiteral("bt_DeleteOut"), QStringLiteral("删除所选"));
    QPushButton *reload = namedButton(this, QStringLiteral("bt_Refresh"), QStringLiteral("刷新"));
    QPushButton *view = namedButton(this, QStringLiteral("bt_Magnify"), QStringLiteral("放大查看"));

    auto middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(copy);
    middle->addStretch();
    auto panels = new QHBoxLayout;
    panels->addWidget(buffer, 1);
    panels->addLayout(middle);
    panels->addWidget(output, 1);
    auto tools = new QHBoxLayout;
    tools->addWidget(reload);
    tools->addWidget(view);
    tools->addStretch();
    tools->addWidget(remove);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(panels, 1);
    layout->addLayout(tools);

    connect(copy, &QPushButton::clicked, this, &PacsOutputWindow::copyChecked);
    connect(remove, &QPushButton::clicked, this, &PacsOutputWindow::deleteChecked);
    connect(reload, &QPushButton::clicked, this, &PacsOutputWindow::refresh);
    connect(view, &QPushButton::clicked, this, &PacsOutputWindow::viewCurrent);
    for (PictureChecklist *list : {buffer, output}) {
        // m_lastClicked is set only by an item click, so "放大查看" does nothing until one of the
        // lists has been clicked.
        connect(list->pictures, &QListWidget::itemClicked, this, [this, list] { m_lastClicked = list; });
        // A list's view request becomes the window's own viewRequested, the one signal the owner
        // connects to.
        connect(list, &PictureChecklist::viewRequested, this, &PacsOutputWindow::viewRequested);
    }
    refresh();
}

void PacsOutputWindow::refresh()
{
    buffer->setFiles(PacsOutputFolder::pictures(m_folder));
    output->setFiles(PacsOutputFolder::pictures(PacsOutputFolder::outFolder(m_folder)));
}

void PacsOutputWindow::copyChecked()
{
    const QStringList files = buffer->checkedFiles();
    // With nothing checked in the buffer, nothing is copied and no message is shown.
    if (files.isEmpty())
        return;
    const PictureTransfer::Outcome copied = PacsOutputFolder::copyOut(files, m_folder);
    // The lists are refreshed before the warning, so a partial copy is already visible when the
    // failures are reported.
    refresh();
    if (!copied.failed.isEmpty())
        Messages::warning(QStringLiteral("以下图片没有输出:\r\n") + copied.failed.join(QStringLiteral("\r\n")), title, this);
}

void PacsOutputWindow::deleteChecked()
{
    const QStringList files = output->checkedFiles();
    if (files.isEmpty())
        return;
    if (!Messages::question(QStringLiteral("确定要删除所选的 %1 幅输出图片吗?").arg(files.size()), title, true, this))
        return;
    // removeOut refuses any checked file that does not lie directly in the "out" folder, and lists
    // it among the failures.
    const QStringList failed = PacsOutputFolder::removeOut(files, m_folder);
    refresh();
    if (!failed.isEmpty())
        Messages::warning(QStringLiteral("以下图片没有删除:\r\n") + failed.join(QStringLiteral("\r\n")), title, this);
}

void PacsOutputWindow::viewCurrent()
{
    if (!m_lastClicked)
        return;
    // A list with no current item gives an empty file, and then no view request is sent.
    if (const QString file = m_lastClicked->currentFile(); !file.isEmpty())
        Q_EMIT viewRequested(file);
}

} // namespace sd
