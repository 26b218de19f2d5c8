/*
 * Builds the capture page: a black live-video frame, a demonstration image label that takes its
 * place in demonstration mode, six print image boxes sharing one PrintImageSlots, and a tab widget
 * of four disabled text pages. Every geometry comes from ScreenLayout::arrange() in relayout(). It
 * runs again whenever the layout tag, the video size, the demonstration mode or the widget's own
 * size changes.
 */
#include "window/CapturePage.h"

#include "app/ScreenLayout.h"
#include "app/WidgetNames.h"
#include "capture/PrintImageBox.h"
#include "capture/PrintImageSlots.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace sd {

namespace {

// A bottom page: its vertical caption beside an editor.
QWidget *memoPage(const QString &objectName, const QString &verticalCaption, QLabel **captionOut = nullptr)
{
    auto page = new QWidget;
    page->setObjectName(objectName);
    auto layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    // Each '\r' in the caption becomes a line break, so a caption such as "超\r声\r测\r量" stacks one
    // character per line.
    auto caption = new QLabel(QString(verticalCaption).replace(QLatin1Char('\r'), QLatin1Char('\n')), page);
    caption->setObjectName(objectName + QStringLiteral("_Caption"));
    // The accessible name drops those marks, so a screen reader hears the caption as one word.
    caption->setAccessibleName(QString(verticalCaption).remove(QLatin1Char('\r')));
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    auto memo = new QPlainTextEdit(page);
    memo->setObjectName(objectName + QStringLiteral("_Memo"));
    memo->setEnabled(false); // the report texts come with the record
    layout->addWidget(memo, 1);
    if (captionOut)
        *captionOut = caption;
    return page;
}

} // namespace

CapturePage::CapturePage(QWidget *parent)
    : QWidget(parent)
{
    nameWidget(this, QStringLiteral("ts_NewPatient"), QStringLiteral("新病人"));

    videoPanel = new QFrame(this);
    nameWidget(videoPanel, QStringLiteral("VideoPanel"), QStringLiteral("视频窗口"));
    videoPanel->setFrameShape(QFrame::Box);
    videoPanel->setAutoFillBackground(true);
    QPalette dark = videoPanel->palette();
    dark.setColor(QPalette::Window, Qt::black);
    videoPanel->setPalette(dark);

    demoPanel = new QLabel(this);
    nameWidget(demoPanel, QStringLiteral("DemoPanel"), QStringLiteral("演示图像"));
    demoPanel->setFrameShape(QFrame::Box);
    demoPanel->setScaledContents(true);
    demoPanel->hide();

    printSlots = new PrintImageSlots(this);
    // The array indexes 0..5 hold boxes numbered 1..6.
    for (int index = 0; index < 6; ++index)
        printImages[index] = new PrintImageBox(printSlots, index + 1, this);

    bottomPages = new QTabWidget(this);
    nameWidget(bottomPages, QStringLiteral("BottomPageControl"), QStringLiteral("测量 所见 提示 其它"));
    bottomPages->addTab(memoPage(QStringLiteral("ts_CeLiangPage"), QStringLiteral("超\r声\r测\r量")), QStringLiteral("测量"));
    bottomPages->addTab(memoPage(QStringLiteral("ts_SuoJian"), QStringLiteral("超\r声\r表\r现")), QStringLiteral("所见"));
    bottomPages->addTab(memoPage(QStringLiteral("ts_TiShi"), QStringLiteral("超\r声\r提\r示")), QStringLiteral("提示"));
    // The fourth page starts with an empty caption. Its label is handed back through captionOut
    // and stays hidden until setExtraMemo() gives it text.
    bottomPages->addTab(memoPage(QStringLiteral("ts_QiTa"), QString(), &extraMemoCaption), QStringLiteral("其它"));
    extraMemoCaption->hide();
    relayout();
}

QWidget *CapturePage::activeVideo() const
{
    // Only the panel returned here gets the video rectangle in relayout(); the other one is
    // hidden.
    return m_demonstration ? static_cast<QWidget *>(demoPanel) : videoPanel;
}

void CapturePage::setLayoutTag(int tag)
{
    m_tag = tag;
    relayout();
}

void CapturePage::setVideoSize(const QSize &size)
{
    m_videoSize = size;
    relayout();
}

void CapturePage::setDemonstration(bool demonstration)
{
    m_demonstration = demonstration;
    // The panels are swapped before relayout(), so the newly shown panel receives the video
    // geometry.
    videoPanel->setVisible(!demonstration);
    demoPanel->setVisible(demonstration);
    relayout();
}

void CapturePage::setExtraMemo(bool visible, const QString &caption)
{
    extraMemoCaption->setText(caption);
    extraMemoCaption->setAccessibleName(caption);
    // The caption shows only when it is asked for and has text; an empty caption keeps it hidden.
    extraMemoCaption->setVisible(visible && !caption.isEmpty());
}

void CapturePage::relayout()
{
    // The arrangement depends on the tag, the page's current size and the video size, so a change
    // to any of them needs a new call.
    const ScreenLayout::Arrangement arrangement = ScreenLayout::arrange(m_tag, size(), m_videoSize);
    activeVideo()->setGeometry(arrangement.video);
    for (int index = 0; index < 6; ++index)
        printImages[index]->setGeometry(arrangement.printImages[index]);
    bottomPages->setGeometry(arrangement.bottomPages);
}

void CapturePage::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, then relayout() places the children using the new size.
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace sd
